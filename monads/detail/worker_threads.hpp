#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

namespace Velqor::Tarn::detail {

/// The process-wide keeper of the threads that `ThreadedMonad` runs start: one thread per run, never joined
/// by the thread that starts it. A reaper thread joins each worker once its work has returned, so neither the
/// resuming thread nor a given-up run ever waits. At exit every worker still running is asked to stop (its
/// stop source) and joined, like a `std::jthread`; a function that ignores its stop token delays exit until
/// it returns.
class WorkerThreads {
public:
    using Work = std::function<void(std::stop_token)>;

    /// The shared instance, made at first use.
    static WorkerThreads& Shared();

    WorkerThreads() = default;
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    /// Starts a thread that runs `work` with a token of `stop`. Raises `std::system_error` when the thread
    /// cannot be started; `work` has then not run. Cost: one thread creation.
    void Start(std::stop_source stop, Work work);

private:
    struct Worker {
        std::thread thread;
        std::stop_source stop;
        bool ended = false;
    };

    void _Reap();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::list<Worker> _workers;
    std::thread _reaper;
    bool _closing = false;
};

} // namespace Velqor::Tarn::detail

#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Velqor::Tarn::detail {

/// The process-wide pool that runs the work items of `PoolThreadedMonad`: a fixed number of threads
/// (the hardware's concurrency, at least 2 and at most 8), started at first use and joined at exit. Items run
/// in the order queued. At exit the items still queued are dropped without running and the running ones are
/// waited for.
class ThreadPool {
public:
    using Item = std::function<void()>;

    /// The shared instance, made at first use.
    static ThreadPool& Shared();

    explicit ThreadPool(std::size_t threadCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// Queues `item`; returns false (and drops it) once the pool is closing. Never waits for a thread.
    bool Queue(Item item);

private:
    void _Work();

    std::mutex _mutex;
    std::condition_variable _queued;
    std::deque<Item> _items;
    std::vector<std::thread> _threads;
    bool _closing = false;
};

} // namespace Velqor::Tarn::detail

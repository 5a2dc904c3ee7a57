#include "monads/detail/worker_threads.hpp"

#include <utility>
#include <vector>

namespace Velqor::Tarn::detail {

WorkerThreads& WorkerThreads::Shared() {
    static WorkerThreads threads;
    return threads;
}

WorkerThreads::~WorkerThreads() {
    {
        std::lock_guard lock(_mutex);
        _closing = true;
        for (Worker& worker : _workers) {
            worker.stop.request_stop();
        }
    }
    _changed.notify_all();
    if (_reaper.joinable()) {
        _reaper.join();
    }
    // The reaper has stopped; whatever is left is joined here, at exit, where waiting is allowed.
    for (Worker& worker : _workers) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
}

void WorkerThreads::Start(std::stop_source stop, Work work) {
    std::lock_guard lock(_mutex);
    if (!_reaper.joinable()) {
        _reaper = std::thread([this] { _Reap(); });
    }
    const auto worker = _workers.insert(_workers.end(), Worker{{}, stop, false});
    try {
        // The entry marks its own slot under the lock, which this call holds until the slot is complete.
        worker->thread =
            std::thread([this, worker, token = stop.get_token(), work = std::move(work)]() mutable {
                work(token);
                work = nullptr;
                std::lock_guard entryLock(_mutex);
                worker->ended = true;
                _changed.notify_all();
            });
    } catch (...) {
        _workers.erase(worker);
        throw;
    }
}

void WorkerThreads::_Reap() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] {
            if (_closing) {
                return true;
            }
            for (const Worker& worker : _workers) {
                if (worker.ended) {
                    return true;
                }
            }
            return false;
        });
        std::list<Worker> ended;
        for (auto at = _workers.begin(); at != _workers.end();) {
            const auto next = std::next(at);
            if (at->ended) {
                ended.splice(ended.end(), _workers, at);
            }
            at = next;
        }
        const bool closing = _closing;
        lock.unlock();
        // Each of these has returned from its work; joining only waits for the thread's own exit.
        for (Worker& worker : ended) {
            worker.thread.join();
        }
        ended.clear();
        lock.lock();
        if (closing) {
            return;
        }
    }
}

} // namespace Velqor::Tarn::detail

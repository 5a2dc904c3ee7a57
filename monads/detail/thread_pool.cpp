/*
 * Runs queued items on a fixed set of threads. One mutex guards the queue and the closing flag;
 * workers sleep on the condition variable until either changes. Items run outside the lock, so
 * they may queue more.
 */
#include "monads/detail/thread_pool.hpp"

#include <algorithm>
#include <utility>

namespace Velqor::Tarn::detail {

ThreadPool& ThreadPool::Shared() {
    // An unknown concurrency is reported as 0 and gives 2 threads; 16 gives 8.
    static ThreadPool pool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8));
    return pool;
}

ThreadPool::ThreadPool(std::size_t threadCount) {
    _threads.reserve(threadCount);
    try {
        for (std::size_t i = 0; i < threadCount; ++i) {
            _threads.emplace_back([this] { _Work(); });
        }
    } catch (...) {
        {
            // A throwing constructor gets no destructor call, and destroying a joinable thread
            // terminates the process, so the workers already started are stopped here.
            std::lock_guard lock(_mutex);
            _closing = true;
        }
        _queued.notify_all();
        for (std::thread& thread : _threads) {
            thread.join();
        }
        throw;
    }
}

ThreadPool::~ThreadPool() {
    // Outlives the lock, so captured objects are destroyed without the mutex held.
    std::deque<Item> dropped;
    {
        std::lock_guard lock(_mutex);
        _closing = true;
        dropped.swap(_items);
    }
    _queued.notify_all();
    for (std::thread& thread : _threads) {
        thread.join();
    }
}

bool ThreadPool::Queue(Item item) {
    {
        std::lock_guard lock(_mutex);
        if (_closing) {
            return false;
        }
        _items.push_back(std::move(item));
    }
    _queued.notify_one();
    return true;
}

void ThreadPool::_Work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _queued.wait(lock, [this] { return _closing || !_items.empty(); });
        if (_closing) {
            return;
        }
        Item item = std::move(_items.front());
        _items.pop_front();
        lock.unlock();
        item();
        // Destroys the captures before relocking; their destructors may call Queue, which takes
        // this mutex.
        item = nullptr;
        lock.lock();
    }
}

} // namespace Velqor::Tarn::detail

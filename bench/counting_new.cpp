#include <atomic>
#include <cstdlib>
#include <new>

// Replaces the global allocator with one that counts, so a benchmark can report the allocations
// made while it runs. Kept in a file of its own so the compiler never inlines these into callers.
namespace {
std::atomic<long long> allocations{0};
}

long long AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

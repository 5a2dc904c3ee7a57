#include <cstdlib>
#include <new>

// Replaces the global allocator with one that counts, so a benchmark can report the allocations (and the
// bytes asked for) made while it runs. The counts are the calling thread's own: plain increments, so counting
// adds next to nothing to the allocations a benchmark times. Kept in a file of its own so the compiler never
// inlines these into callers.
namespace {
constinit thread_local long long allocations = 0;
constinit thread_local long long bytes = 0;
} // namespace

long long AllocationCount() {
    return allocations;
}

long long AllocatedBytes() {
    return bytes;
}

void* operator new(std::size_t size) {
    ++allocations;
    bytes += static_cast<long long>(size);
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

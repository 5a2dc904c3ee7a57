#pragma once

#include <cstdint>

namespace Engine {
class Object;
}

namespace Engine::detail {

/// The shared cell between an object and every `Ref` to it. The object clears `target` the
/// moment it is destroyed; the cell itself lives until the last Ref lets go. The count is not
/// atomic: Refs are copied on the main thread only.
struct ObjectHandle {
    Object* target = nullptr;
    std::uint64_t id = 0;
    std::uint32_t count = 0;

    static ObjectHandle* Create(Object* target, std::uint64_t id) { return new ObjectHandle{target, id, 1}; }
    void Acquire() { ++count; }
    /// Drops one count and frees the cell with the last.
    void Release() {
        if (--count == 0) {
            Free(this);
        }
    }

private:
    /// The delete, kept out of every caller. Where a caller holds two Refs to one cell (a Ref and
    /// the copy a lambda captured), g++ 12 cannot tell from the counts that the first release
    /// leaves the cell alive, and an inlined delete draws a false -Wuse-after-free.
    [[gnu::noinline]] static void Free(ObjectHandle* handle);
};

} // namespace Engine::detail

#pragma once

// The memory of a coroutine-function block: one allocation that holds the block object, its reference
// counts, room for the coroutine that may run it, the step word, and the language's frame. Included only by
// the runtime itself.
#include "coroutines/detail/recycled.hpp"
#include "coroutines/yielded.hpp"

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

namespace Velqor::Tarn {
class Block;
class Coroutine;
} // namespace Velqor::Tarn

namespace Velqor::Tarn::detail {

class FrameBlock;

/// The bits of a step word: the frame's own run state (`frameBits`), and the step state of the coroutine that
/// keeps it in this word (`coroutineBits`): the coroutine that anchored the frame (see `StepCell`), or, in a
/// coroutine's own word, that coroutine.
namespace Step {
// The frame's own run state:
// resumed through its block (`FrameBlock::Advance`);
inline constexpr std::uint32_t running = 0x0001;
// resumed directly by a coroutine's step;
inline constexpr std::uint32_t stepped = 0x0002;
// at its final suspension: returned or threw;
inline constexpr std::uint32_t ended = 0x0004;
// its block was disposed while it ran; acted on when it suspends;
inline constexpr std::uint32_t disposing = 0x0008;
// the last yield was a value other than none, kept until the next resume;
inline constexpr std::uint32_t holds = 0x0010;
// destroyed (its block and this word live on);
inline constexpr std::uint32_t gone = 0x0020;
// a coroutine keeps its step state in this word;
inline constexpr std::uint32_t anchor = 0x0040;
// suspended on a child that it runs inline and that its coroutine has not taken in yet;
inline constexpr std::uint32_t nesting = 0x0080;
// ended by an error that its block has yet to rethrow.
inline constexpr std::uint32_t failed = 0x4000;
// Outside the run state proper, read only where children run inline:
// resumed by the step's own loop (`Coroutine::_RunInline`): when it ends it goes back to that loop, not
// straight on to its parent;
inline constexpr std::uint32_t loopResumed = 0x2000;
// in the inline chain of a coroutine whose `Dispose` waits for the step: a child that ends goes back to the
// step rather than on to this frame.
inline constexpr std::uint32_t halted = 0x8000;

// The step state of the coroutine that keeps it in this word:
// inside a step that left the direct path;
inline constexpr std::uint32_t inStep = 0x0100;
// `Dispose` was called during the step, to be done as soon as the step returns;
inline constexpr std::uint32_t disposeAsked = 0x0200;
// its current block is not the anchor frame;
inline constexpr std::uint32_t away = 0x0400;
// the word is the coroutine's own: no frame follows it;
inline constexpr std::uint32_t ownWord = 0x0800;
// the step is an executor pass's, which looks at `Finished` after it.
inline constexpr std::uint32_t inPass = 0x1000;

inline constexpr std::uint32_t frameBits =
    running | stepped | ended | disposing | holds | gone | nesting | failed;
inline constexpr std::uint32_t coroutineBits = inStep | disposeAsked | away | ownWord | inPass;

/// An anchored coroutine whose current block is its anchor frame, idle and plainly suspended (not started yet
/// or at a yield of none, with nothing to act on): its next step may resume the frame directly.
inline constexpr std::uint32_t idle = anchor;
/// The same while that direct resume runs: the frame is stepped, and its coroutine is in a step, so that a
/// `Dispose` or a resume of it from a child run inline meanwhile waits or is refused as in any step.
inline constexpr std::uint32_t direct = anchor | stepped | inStep;
} // namespace Step

/// How many times in a row frames hand the thread to each other, a parent to a fresh child that it runs
/// inline or a child that ended to its parent, before they go back to the step's own loop. Each hand-over is
/// a tail call when the compiler makes one; where it does not (unoptimised and sanitised builds, WebAssembly
/// without tail calls) each is a call, and this bounds how deep they go. What is left travels with the
/// thread, in the cell of the frame that runs (`StepCell::handOvers`); the step's loop refills it.
inline constexpr std::uint32_t handOverLimit = 64;

/// Whether frames hand the thread to each other at all. A hand-over must be a call that the frame's own code
/// makes in tail position, which WebAssembly has only with its tail-call feature: without it the step's
/// loop runs every child that a frame runs inline. Code built with a different setting from the library's
/// must not share its inline functions, so only the library's own tests set it.
#ifndef VELQOR_TARN_HANDS_OVER
#if defined(__wasm__) && !defined(__wasm_tail_call__)
#define VELQOR_TARN_HANDS_OVER 0
#else
#define VELQOR_TARN_HANDS_OVER 1
#endif
#endif

/// What a suspension that may hand the thread over returns from `await_suspend`.
#if VELQOR_TARN_HANDS_OVER
using HandOver = std::coroutine_handle<>;
#else
using HandOver = bool;
#endif

/// The `HandOver` of a suspension that goes back to whoever resumed the frame.
inline HandOver BackToResumer() noexcept {
#if VELQOR_TARN_HANDS_OVER
    return std::noop_coroutine();
#else
    return true;
#endif
}

/// The step word and who keeps its step state in it, just in front of a frame, so that one cache line holds
/// both the word and the start of the frame (its resume address and suspension point).
struct StepCell {
    /// The coroutine whose step state `word` holds: the one that anchored the frame, or for a coroutine's own
    /// cell that coroutine; null for a frame nobody anchored.
    Coroutine* owner = nullptr;
    std::uint32_t word = 0;
    /// While the frame runs: how many more hand-overs may follow in a row (see `handOverLimit`).
    std::uint32_t handOvers = handOverLimit;
#if UINTPTR_MAX == 0xFFFFFFFFu
    // Sixteen bytes whatever the size of a pointer, so the cell ends the chunk's header exactly.
    std::byte padding[4] = {};
#endif
};
static_assert(sizeof(StepCell) == 16);

/// The frame that follows `cell` in its chunk.
inline std::coroutine_handle<> FrameAfter(StepCell* cell) noexcept {
    return std::coroutine_handle<>::from_address(reinterpret_cast<char*>(cell) + sizeof(StepCell));
}

/// The header of a coroutine-function block's allocation: the frame's state, room for its block object and
/// for a coroutine, and the step cell; the frame follows it directly. The block object (`FrameBlock`, with
/// its reference counts) is made only when something asks for the block as a `BlockPtr`; until then the
/// `Block` that the function returned owns the frame alone, and a child run inline
/// (`BlockPromise::NestAwaiter`) that ends at once never needs one. The allocation is given back once the
/// frame (or, once made, its block) and a coroutine made in it are gone.
struct FrameChunk {
    /// Room for a `FrameBlock` with its reference counts (`std::allocate_shared`).
    static constexpr std::size_t blockSlotSize = 64;
    /// Room for a `Coroutine` with its reference counts.
    static constexpr std::size_t coroutineSlotSize = 144;
    /// The frame starts this far into a cache line, so the cell before it opens the line.
    static constexpr std::size_t lineSize = 64;

    /// A new chunk for a frame of `frameSize` bytes; returns the frame's address.
    static void* Allocate(std::size_t frameSize);
    /// The chunk of the frame at `frame`.
    static FrameChunk& Of(void* frame) noexcept {
        return *std::launder(reinterpret_cast<FrameChunk*>(static_cast<char*>(frame) - sizeof(FrameChunk)));
    }
    /// The chunk whose cell is `cell`.
    static FrameChunk& OfCell(StepCell* cell) noexcept {
        return *std::launder(reinterpret_cast<FrameChunk*>(reinterpret_cast<char*>(cell) + sizeof(StepCell) -
                                                           sizeof(FrameChunk)));
    }

    void* Frame() noexcept { return reinterpret_cast<char*>(this) + sizeof(FrameChunk); }

    /// Lets go of one of the owners of the allocation; the last frees it.
    void ReleasePart() noexcept {
        if (parts.load(std::memory_order_acquire) == 1 ||
            parts.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Nothing to destroy: `current` and `error` are emptied when the frame goes, before this.
            FreeRecycled(allocation, allocationSize);
        }
    }

    /// Keeps `value` as the frame's current value until its next resume.
    void Hold(Yielded&& value) noexcept {
        current = std::move(value);
        cell.word |= Step::holds;
    }
    /// Drops the value of the last yield, if it held one.
    void DropCurrent() noexcept {
        if ((cell.word & Step::holds) != 0) {
            cell.word &= ~Step::holds;
            current.Clear();
        }
    }

    void* allocation = nullptr;
    std::size_t allocationSize = 0;
    // The block object once it is made, else null.
    FrameBlock* block = nullptr;
    // While this frame runs inline under a parent (see `BlockPromise::NestAwaiter`): the parent's cell; else
    // null.
    StepCell* inlineParent = nullptr;
    // While this frame waits on a child that it runs inline: the `Block` that owns the child; and whether the
    // frame was destroyed meanwhile, which moved the child into its block object (`FrameBlock::_orphan`).
    Block* inlineChild = nullptr;
    bool inlineOrphan = false;
    // The value of the last yield while `Step::holds` is set, else none.
    Yielded current;
    // What the body threw, until the step that ran it rethrows it (`Step::failed`).
    std::exception_ptr error;
    // The owners of the allocation: the frame until its block is made in `blockSlot`, then the block; and a
    // coroutine made in `coroutineSlot`.
    std::atomic<std::uint8_t> parts{1};
    bool blockInSlot = false;
    bool coroutineInSlot = false;
    alignas(16) std::byte blockSlot[blockSlotSize];
    alignas(16) std::byte coroutineSlot[coroutineSlotSize];
    alignas(16) StepCell cell;
};

static_assert(sizeof(FrameChunk) % 16 == 0 &&
                  offsetof(FrameChunk, cell) + sizeof(StepCell) == sizeof(FrameChunk),
              "the cell must end the header, right in front of the frame");

/// Which slot of a chunk a `SlotAllocator` hands out.
enum class Slot : std::uint8_t { Block, Coroutine };

/// An allocator that hands out one slot of a chunk (and the heap for anything that does not fit), for
/// `std::allocate_shared` of the objects that share the chunk. One pointer, so the reference counts that keep
/// a copy of it stay small.
template <class T, Slot slot>
class SlotAllocator {
public:
    using value_type = T;
    template <class U>
    struct rebind {
        using other = SlotAllocator<U, slot>;
    };

    explicit SlotAllocator(FrameChunk& chunk) noexcept : _chunk(&chunk) {}
    template <class U>
    SlotAllocator(const SlotAllocator<U, slot>& other) noexcept : _chunk(other._chunk) {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) <= _Size() && alignof(T) <= 16) {
            if constexpr (slot == Slot::Coroutine) {
                _chunk->parts.fetch_add(1, std::memory_order_relaxed);
                _chunk->coroutineInSlot = true;
            } else {
                _chunk->blockInSlot = true;
            }
            return reinterpret_cast<T*>(_Memory());
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t) noexcept {
        if (reinterpret_cast<std::byte*>(memory) == _Memory()) {
            _chunk->ReleasePart();
        } else {
            ::operator delete(memory);
        }
    }

    template <class U>
    bool operator==(const SlotAllocator<U, slot>& other) const noexcept {
        return _chunk == other._chunk;
    }

private:
    template <class, Slot>
    friend class SlotAllocator;

    std::byte* _Memory() const noexcept {
        return slot == Slot::Coroutine ? _chunk->coroutineSlot : _chunk->blockSlot;
    }
    static constexpr std::size_t _Size() noexcept {
        return slot == Slot::Coroutine ? FrameChunk::coroutineSlotSize : FrameChunk::blockSlotSize;
    }

    FrameChunk* _chunk;
};

} // namespace Velqor::Tarn::detail

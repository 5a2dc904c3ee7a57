#include "coroutines/detail/frame_block.hpp"

#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace Velqor::Tarn::detail {

// A shared object made by `std::allocate_shared` takes the object and, in front of it, a table pointer, the
// two counts and the allocator (one pointer). The slots are sized for that, so the one allocation of a frame
// holds its block and its coroutine; where a library needs more, the allocator takes the heap instead.
static_assert(sizeof(FrameBlock) + 3 * sizeof(void*) <= FrameChunk::blockSlotSize,
              "the block slot is too small");
static_assert(sizeof(Coroutine) + 3 * sizeof(void*) <= FrameChunk::coroutineSlotSize,
              "the coroutine slot is too small");

void* FrameChunk::Allocate(std::size_t frameSize) {
    // The frame goes 16 bytes into a cache line, so the line holds the cell and the frame's first 48 bytes,
    // where its resume address and suspension point are: a step touches that one line. The allocator's
    // alignment is 16, so at most 48 bytes are skipped to get there.
    constexpr std::size_t header = sizeof(FrameChunk);
    constexpr std::size_t slack = lineSize - sizeof(StepCell);
    const std::size_t size = header + frameSize + slack;
    char* const allocation = static_cast<char*>(AllocateRecycled(size));
    const auto at = reinterpret_cast<std::uintptr_t>(allocation + header) - sizeof(StepCell);
    const std::size_t skip = (lineSize - at % lineSize) % lineSize;
    char* const frame = allocation + header + skip;
    // Default-initialised: the slots stay untouched until something is made in them.
    FrameChunk* const chunk = ::new (static_cast<void*>(frame - header)) FrameChunk;
    chunk->allocation = allocation;
    chunk->allocationSize = size;
    return frame;
}

BlockPromise::NestAwaiter BlockPromise::_YieldNested(Block&& value) {
    if (value._fresh == nullptr && _SkipsEmpty(value._block.get())) {
        return {nullptr, true};
    }
    _Chunk().Hold(Yielded(BlockPtr(std::move(value))));
    return {};
}

FrameBlock::~FrameBlock() {
    _Destroy();
    if (!_chunk.blockInSlot) {
        _chunk.ReleasePart();
    }
}

bool FrameBlock::MoveNext() {
    return Advance() != nullptr;
}

const Yielded* FrameBlock::Advance() {
    std::uint32_t& word = _chunk.cell.word;
    if ((word & Step::gone) != 0) {
        return nullptr;
    }
    // A frame that waits on a child it runs inline is still inside its coroutine's step.
    if ((word & (Step::running | Step::stepped | Step::nesting)) != 0) {
        throw InvalidOperationException("A block cannot be advanced from inside its own step");
    }
    if ((word & Step::ended) != 0) {
        return nullptr;
    }
    _chunk.DropCurrent();
    // Dropping the value may have destroyed something whose clean-up disposed this block.
    if ((word & Step::gone) != 0) {
        return nullptr;
    }
    word |= Step::running;
    // `Dispose` during the resume only marks the word, so the frame outlives it.
    std::coroutine_handle<>::from_address(_chunk.Frame()).resume();
    word &= ~Step::running;
    return AfterResume();
}

const Yielded* FrameBlock::AfterResume() {
    const std::uint32_t word = _chunk.cell.word;
    if ((word & (Step::ended | Step::disposing)) == 0) [[likely]] {
        return &_chunk.current;
    }
    const bool disposeRequested = (word & Step::disposing) != 0;
    if ((word & Step::failed) != 0) {
        _chunk.cell.word &= ~Step::failed;
        std::exception_ptr error = std::exchange(_chunk.error, nullptr);
        if (disposeRequested) {
            _Destroy();
        }
        std::rethrow_exception(error);
    }
    if (disposeRequested) {
        _Destroy();
    }
    // An ended frame stays until the block is disposed.
    return nullptr;
}

const Yielded& FrameBlock::Current() const {
    if ((_chunk.cell.word & Step::gone) != 0) {
        throw InvalidOperationException("A disposed block has no current value");
    }
    return _chunk.current;
}

void FrameBlock::Reset() {
    throw NotSupportedException("A coroutine-function block cannot be reset");
}

void FrameBlock::Dispose() {
    const std::uint32_t word = _chunk.cell.word;
    // A stepped frame that runs a child inline is suspended on it: it goes at once, as any suspended frame.
    const bool runs =
        (word & Step::running) != 0 || (word & (Step::stepped | Step::nesting)) == Step::stepped;
    if ((word & Step::gone) == 0 && runs) {
        _chunk.cell.word |= Step::disposing;
        return;
    }
    _Destroy();
}

BlockPtr FrameBlock::TakeInline() {
    BlockPtr child = _chunk.inlineOrphan ? std::move(_orphan) : BlockPtr(std::move(*_chunk.inlineChild));
    static_cast<FrameBlock&>(*child)._chunk.inlineParent = nullptr;
    _chunk.inlineChild = nullptr;
    _chunk.inlineOrphan = false;
    return child;
}

FrameChunk* FrameBlock::InlineChildOf(FrameChunk& chunk) noexcept {
    if (chunk.inlineOrphan) {
        // The frame is gone, and its block holds the child.
        return &static_cast<FrameBlock&>(*chunk.block->_orphan)._chunk;
    }
    return chunk.inlineChild->_fresh;
}

void FrameBlock::_Destroy() noexcept {
    std::uint32_t& word = _chunk.cell.word;
    if ((word & Step::gone) != 0) {
        return;
    }
    // Marked first: a local's destructor that reaches this block again finds it ended.
    word = (word & (Step::anchor | Step::nesting | Step::coroutineBits)) | Step::gone;
    if (_chunk.inlineChild != nullptr && !_chunk.inlineOrphan) {
        // A child still runs inline, held by a value in this frame: it must outlive the frame.
        _orphan = BlockPtr(std::move(*_chunk.inlineChild));
        _chunk.inlineChild = nullptr;
        _chunk.inlineOrphan = true;
    }
    std::coroutine_handle<>::from_address(_chunk.Frame()).destroy();
    // What the last yield held, and an error never rethrown, go with the frame, as the frame's own values do.
    _chunk.current.Clear();
    _chunk.error = nullptr;
}

void FrameBlock::DestroyFresh(FrameChunk& chunk) noexcept {
    // No block object, so the frame is the chunk's only owner: destroying it gives the chunk back. A fresh
    // frame holds no value and no error (one that yields one or fails is taken in by its coroutine, which
    // asks for its block).
    chunk.cell.word |= Step::gone;
    std::coroutine_handle<>::from_address(chunk.Frame()).destroy();
}

std::shared_ptr<Coroutine> FrameBlock::MakeCoroutine(BlockPtr block) {
    if (block && block->_isFrame) {
        FrameChunk& chunk = static_cast<FrameBlock&>(*block)._chunk;
        if (!chunk.coroutineInSlot && (chunk.cell.word & (Step::anchor | Step::gone)) == 0) {
            return std::allocate_shared<Coroutine>(SlotAllocator<Coroutine, Slot::Coroutine>(chunk),
                                                   std::move(block));
        }
    }
    return std::make_shared<Coroutine>(std::move(block));
}

} // namespace Velqor::Tarn::detail

#pragma once

#include "coroutines/detail/coroutine_operation.hpp"
#include "coroutines/i_block.hpp"
#include "coroutines/i_resumable.hpp"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velqor::Tarn {

namespace detail {
class BlockPromise;
class FrameBlock;
} // namespace detail

/// Runs one block, its nested blocks and the operations they yield, a step at a time.
///
/// Each `Resume(delta)` advances the innermost block until it yields none or the outermost block ends:
/// - a yielded block is pushed as nested and takes its first step within the same resume;
/// - a nested block that ends is disposed and its parent continues within the same resume;
/// - a yielded operation (`Coroutine::IOperation`, e.g. `Become`) is executed on this coroutine at once;
/// - any other value raises `TarnException` "Return type is not ether an iterator or an operation"; the
///   block stays current (already past the bad yield) and the next `Resume` advances it again.
///
/// Ownership: a coroutine owns its current block and the suspended outer ones. It disposes each block when
/// it ends, when `Become` replaces it and when the coroutine is disposed. Destroying a coroutine that was not
/// disposed disposes it first, innermost block first, as `Dispose()` does (an error raised by a block's
/// `Dispose` there is dropped: a destructor cannot report it).
///
/// Errors thrown by a block's step leave `Resume` at once, with the current block and the nesting stack as
/// they were; `Delta` is put back even then, so a caller that catches sees its own delta again.
///
/// Cost: a resume that only steps allocates nothing. Nesting is iterative (a stack of suspended blocks,
/// reserved with room for `initialStackCapacity` at the first nesting and grown only when deeper than
/// ever before), so any depth runs and disposes without growing the call stack.
///
/// Threads: none of it is locked; a coroutine is resumed, changed and disposed by one thread at a time.
///
/// Siblings: a coroutine has a chain of sibling coroutines (`_next`) that its `Resume` steps after itself
/// and its `Dispose` disposes. This runtime never links one, and does not offer to; the chain is empty.
class Coroutine final : public IResumable {
public:
    /// An operation a block can yield to act on its own coroutine; `Execute` runs inside the step.
    using IOperation = detail::CoroutineOperation;

    /// Room reserved in the nesting stack at the first nesting.
    static constexpr std::size_t initialStackCapacity = 16;

    /// Takes `block` as the block to run. A null `block` makes a coroutine that is finished from the start.
    explicit Coroutine(BlockPtr block) noexcept;
    ~Coroutine() override;

    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    /// True when no block is left to run (and the sibling chain is empty).
    bool Finished() const noexcept override { return !_block && !_next; }

    /// One resume: sets `Delta` to `delta` (seconds) for the length of the call, steps as described above,
    /// then puts the earlier `Delta` back. On a finished coroutine it only sets and restores `Delta`.
    /// @warning Raises `InvalidOperationException` when called from inside this coroutine's own step
    /// (a block that joins its own coroutine).
    void Resume(float delta) override;

    /// Ends this coroutine and its sibling chain: disposes the current block, then every suspended block from
    /// the innermost outward to the root; the coroutine is finished afterwards. Safe to call twice.
    /// Called from inside this coroutine's own step, it takes effect as soon as that step returns, before any
    /// further step runs, so the running block is never destroyed under itself.
    void Dispose();

    /// The delta (seconds) of the innermost `Resume` running on the calling thread; 0 outside any resume.
    /// One value per thread.
    static float Delta() noexcept;

    /// The one shared `EmptyBlock`, made at first use: a block that ends on its first step. A function rather
    /// than a static field, so that its first use from another static's initialiser is safe.
    static const BlockPtr& Empty();

    /// A new block that waits `remain` seconds of resume time: it yields none while the deltas of the resumes
    /// after the one it starts in add up to less than `remain`, and ends in the resume where they reach it
    /// (the yielding block continues there). `remain` <= 0 ends at once. Its `Reset` raises
    /// `NotSupportedException`; disposing it does nothing. Stepping it allocates nothing.
    static BlockPtr Sleep(float remain);

    /// An operation that, yielded from a block, disposes that block and runs `block` in its place: `block`
    /// takes its first step at once, and when it ends, the suspended outer block (if any) continues.
    /// @warning `block` must not be null (raises `NullReferenceException`).
    static OperationPtr Become(BlockPtr block);

private:
    friend class Executor;
    friend class detail::FrameBlock;
    class BecomeOperation;

    // Sets the thread's delta for its lifetime and puts the earlier one back, errors included.
    class DeltaScope {
    public:
        explicit DeltaScope(float delta) noexcept;
        ~DeltaScope();
        DeltaScope(const DeltaScope&) = delete;
        DeltaScope& operator=(const DeltaScope&) = delete;

    private:
        float _saved;
    };

    // Bits of `_state`; 0 is idle, outside any step of this coroutine.
    enum StepBit : std::uint8_t {
        stepping = 1, // inside a step
        inFrame = 2,  // inside the resume of the claimed frame `_frame`, which counts as its running mark
        disposeRequested = 4, // `Dispose` was called during the step; done as soon as the step returns
    };

    // Resume without touching Delta, for an executor pass that has set it once for all its members.
    void _ResumeInPass();
    // The same for a finished coroutine or one with siblings: the rare cases, out of line.
    void _ResumeWithSiblings();
    // The rest of a resume whose claimed frame did not suspend on none again.
    void _FinishFrameStep();
    void _Resume();
    bool _Continue(IBlock& block, const Yielded* yielded);
    [[noreturn]] static void _ThrowSelfResume();
    void _AfterFailedStep() noexcept;
    void _AfterStep();
    void _ResumeSiblings();
    void _Dispose();
    void _DisposeNow();
    void _Unnest();
    static void _DisposeBlock(IBlock& block) { block.Dispose(); }
    // Every change of `_block` goes through these two, which keep `_frame` in step with it.
    void _SetBlock(BlockPtr block) noexcept;
    BlockPtr _TakeBlock() noexcept;
    void _ClaimFrame() noexcept;
    void _ReleaseFrame() noexcept;
    bool _InFrame() const noexcept { return (_state & inFrame) != 0; }

    // The fields a step reads come first, to share a cache line.
    // `_block`'s frame when `_block` is a coroutine-function block whose frame this coroutine has claimed
    // (see `FrameBlock::Stepper`), else null: the step resumes it without reading the block object.
    std::coroutine_handle<detail::BlockPromise> _frame;
    std::uint8_t _state = 0;
    std::shared_ptr<Coroutine> _next;
    BlockPtr _block;
    std::vector<BlockPtr> _stack;
};

} // namespace Velqor::Tarn

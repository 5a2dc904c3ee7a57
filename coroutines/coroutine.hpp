#pragma once

#include "coroutines/detail/coroutine_operation.hpp"
#include "coroutines/detail/frame_chunk.hpp"
#include "coroutines/empty_block.hpp"
#include "coroutines/i_block.hpp"
#include "coroutines/i_resumable.hpp"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velqor::Tarn {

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
/// ever before), so any depth runs and disposes without growing the call stack. A coroutine whose block is a
/// coroutine-function block keeps its step state in the word in front of that block's frame: while that
/// frame is the current block, a resume that it ends with a yield of none is one resume of the frame, and
/// touches one cache line. A coroutine-function block yielded fresh from its call (`co_yield Child();`) is
/// run inline by the step (see `Block`), so a level that ends within the step costs no nesting at all.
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

    /// The one shared `EmptyBlock`: a block that ends on its first step. A function rather than a static
    /// field, so that its use from another static's initialiser is safe. Copies of it share no count.
    static const BlockPtr& Empty() noexcept {
        static const BlockPtr empty(BlockPtr(), &detail::sharedEmptyBlock.block);
        return empty;
    }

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

    // The step state lives in `*_home`'s word (see `detail::Step`): the anchor frame's cell while the anchor
    // frame is the current block (the anchor: the root block, when it was a coroutine-function block that no
    // other coroutine had anchored), else `_ownCell`. While the anchor frame is current, plainly suspended,
    // and the coroutine idle, the word reads `Step::idle` and a step is one resume of that frame; anything
    // else takes the full step. `_Track` moves the state when the current block changes.

    // One step without touching Delta. `inPass`: run by an executor pass, which looks at `Finished` after it.
    void _Step(bool inPass);
    // The rest of a step whose direct resume of the anchor frame did not end at a yield of none.
    void _AfterDirectStep(bool inPass);
    void _Resume();
    // After a resume of the current frame made by a step: runs the children it nests inline, takes in those
    // that need this coroutine, and returns what the frame that is current then yielded (null: it ended).
    const Yielded* _AfterFrameResume();
    void _RunInline(detail::StepCell& top);
    // The part of `_AfterFrameResume` after `_RunInline`.
    const Yielded* _AfterInlineRun();
    // Takes in a chain of children run inline that stopped: they become the nesting, the innermost current.
    void _Adopt();
    bool _Continue(IBlock& block, const Yielded* yielded);
    [[noreturn]] static void _ThrowSelfResume();
    void _AfterFailedStep() noexcept;
    void _AfterStep();
    void _ResumeSiblings();
    void _Dispose(bool noteFinished);
    void _DisposeNow(bool noteFinished = true);
    void _Unnest();
    void _NoteFinished() noexcept;
    static void _DisposeBlock(IBlock& block) { block.Dispose(); }
    // Every change of `_block` goes through these two, which keep `_cell` and the away bit in step with it.
    void _SetBlock(BlockPtr block) noexcept;
    BlockPtr _TakeBlock() noexcept;
    void _Track() noexcept;
    std::uint32_t& _Word() const noexcept { return _home->word; }

    // The fields a full step reads come first, to share a cache line.
    detail::StepCell _ownCell;
    detail::StepCell* _home;
    // The cell of `_block` when it is a coroutine-function block, else null.
    detail::StepCell* _cell = nullptr;
    BlockPtr _block;
    std::shared_ptr<Coroutine> _next;
    std::vector<BlockPtr> _stack;
    // The anchor frame's block, which keeps its chunk (and so the cell) for as long as this coroutine lives.
    BlockPtr _anchor;
};

} // namespace Velqor::Tarn

#pragma once

#include "coroutines/coroutine.hpp"
#include "coroutines/i_executor.hpp"
#include "coroutines/i_resumable.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace Velqor::Tarn {

/// Holds many resumables and resumes all of them in one pass; itself a resumable, so an executor can be a
/// member of another executor or be driven by a join.
///
/// The executor only references its members (`std::shared_ptr`): it never disposes them, and dropping a
/// member only drops the reference. To end the coroutines it holds, dispose them yourself, then `Clear()`.
/// (When the executor held the last reference to an unfinished coroutine, dropping it destroys that
/// coroutine, and a coroutine's destructor disposes its blocks.)
///
/// Changes during a pass (from inside a member's step), all safe:
/// - `Add` appends; the new member is first resumed in the next pass (this pass's sweep drops it if it is
///   already finished).
/// - `Remove` and `Clear` empty the members' slots at once (`Count`, `Contains` and iteration no longer see
///   them) but keep the references until the pass ends, so a member that removes itself, or the member being
///   resumed, stays alive; the pass skips empty slots and its sweep closes them.
/// - `Resume` of the same executor raises `InvalidOperationException`.
///
/// Threads: none of it is locked; an executor is resumed and changed by one thread at a time.
class Executor final : public IResumable, public IExecutor {
public:
    using value_type = std::shared_ptr<IResumable>;
    using size_type = std::size_t;

private:
    // A member, and the same object as a coroutine when it is one, so a pass can step it without a virtual
    // call or a change of Delta per member.
    struct Member {
        std::shared_ptr<IResumable> resumable;
        Coroutine* coroutine = nullptr;
    };

public:
    /// Walks the members in the order they were added.
    /// @warning The member list must not change while an iteration is under way (as for `std::vector`).
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::shared_ptr<IResumable>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() noexcept = default;
        reference operator*() const noexcept { return _at->resumable; }
        pointer operator->() const noexcept { return &_at->resumable; }
        const_iterator& operator++() noexcept {
            ++_at;
            _SkipEmpty();
            return *this;
        }
        const_iterator operator++(int) noexcept {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const noexcept { return _at == other._at; }

    private:
        friend class Executor;
        const_iterator(const Member* at, const Member* end) noexcept : _at(at), _end(end) { _SkipEmpty(); }
        void _SkipEmpty() noexcept {
            while (_at != _end && !_at->resumable) {
                ++_at;
            }
        }

        const Member* _at = nullptr;
        const Member* _end = nullptr;
    };
    using iterator = const_iterator;

    /// An executor with no members.
    Executor() = default;
    ~Executor() override = default;

    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    /// True exactly when there are no members (the resumable's view of `Empty()`).
    bool Finished() const noexcept override { return Count() == 0; }
    /// True exactly when there are no members.
    bool Empty() const noexcept { return Count() == 0; }
    /// The number of members.
    size_type Count() const noexcept { return _resumables.size() - _holes; }
    /// Always false: an executor's members can be changed.
    bool IsReadOnly() const noexcept { return false; }

    /// One pass: resumes every member present when the pass starts, the most recently added first and the
    /// earliest added last, each with `delta` (seconds); then drops every finished member in one sweep that
    /// keeps the order of the others. A member's error leaves the pass at once: the members not yet visited
    /// are not resumed and no finished member is dropped in that pass.
    /// Cost: for a coroutine whose coroutine-function block is plainly suspended, one resume of its frame,
    /// reached through one compact entry and one cache line; other members take their full step. A sweep
    /// (one `Finished` per member) runs only when a member may have finished since the last one or a member
    /// is not a coroutine. Allocates nothing.
    /// @warning Raises `InvalidOperationException` when called during its own pass.
    void Resume(float delta) override;

    /// Appends `resumable` at the end. Raises `NullReferenceException` when it is null.
    void Add(std::shared_ptr<IResumable> resumable) override;
    /// Removes the first occurrence of `resumable`; true if there was one.
    bool Remove(const IResumable* resumable);
    bool Remove(const std::shared_ptr<IResumable>& resumable) { return Remove(resumable.get()); }
    /// Removes every member.
    void Clear();
    /// True if `item` is a member.
    bool Contains(const IResumable* item) const noexcept;
    bool Contains(const std::shared_ptr<IResumable>& item) const noexcept { return Contains(item.get()); }
    /// Copies the members, in order, into `array` from `arrayIndex` on. Raises `ArgumentException` when they
    /// do not fit.
    void CopyTo(std::span<std::shared_ptr<IResumable>> array, size_type arrayIndex) const;

    /// The members in the order they were added (see `const_iterator`).
    const_iterator begin() const noexcept { return {_Data(), _Data() + _resumables.size()}; }
    const_iterator end() const noexcept {
        return {_Data() + _resumables.size(), _Data() + _resumables.size()};
    }

private:
    const Member* _Data() const noexcept { return _resumables.data(); }
    // The pass's slow paths, kept out of its loop.
    // The full step of the member at `base - back`, whose cell is `cell`.
    [[gnu::noinline]] void _StepOther(size_type base, size_type back, detail::StepCell* cell, float delta);
    [[gnu::noinline]] void _AfterDirect(size_type index, detail::StepCell* cell);
    void _AfterCoroutineStep(size_type index, Coroutine& coroutine) noexcept;
    void _Sweep();
    void _EndPass() noexcept;
    void _Erase(size_type index) noexcept;

    // What a pass reads for each member, in member order: a coroutine's step cell (see `Coroutine::_home`),
    // or for any other member, for an emptied slot and for a coroutine away from its anchor frame a cell
    // whose word never reads idle.
    std::vector<detail::StepCell*> _cells;
    // The members themselves, in step with `_cells`.
    std::vector<Member> _resumables;
    // Members taken out during a pass, kept alive until it ends.
    std::vector<std::shared_ptr<IResumable>> _removed;
    // Empty slots in `_resumables`; only non-zero during a pass.
    size_type _holes = 0;
    // The finish count at the last sweep: while no coroutine finished since (outside a step of this
    // executor's passes, which note it in `_sweepDue`) and every member is a coroutine, no member can be
    // finished and the sweep is skipped.
    std::uint64_t _sweptEpoch = 0;
    bool _sweepDue = false;
    bool _hasOthers = false;
    bool _inPass = false;
};

} // namespace Velqor::Tarn

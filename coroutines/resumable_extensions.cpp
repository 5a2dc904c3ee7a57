/*
 * Drives a joined resumable from inside the joining block's own advances. The three MoveNext
 * methods share one shape: report the end once _ended is set, resume unless the first advance
 * finds nothing to do, then recompute _ended. The factories reject null arguments before a block
 * is built.
 */
#include "coroutines/resumable_extensions.hpp"

#include "coroutines/coroutine.hpp"
#include "coroutines/detail/join_blocks.hpp"
#include "coroutines/exceptions.hpp"

#include <utility>

namespace Velqor::Tarn {

namespace detail {

void JoinBlockBase::Reset() {
    throw NotSupportedException("A join block cannot be reset");
}

bool JoinBlock::MoveNext() {
    if (_ended) {
        return false;
    }
    // Once started, the resume no longer depends on Finished, even if the resumable finished
    // elsewhere between two advances.
    if (_started || !_resumable->Finished()) {
        _resumable->Resume(Coroutine::Delta());
    }
    _started = true;
    _ended = _resumable->Finished();
    return !_ended;
}

bool JoinWhileBlock::MoveNext() {
    if (_ended) {
        return false;
    }
    // Later advances short-circuit here and call the condition once; the first calls it twice,
    // even when it is false at once.
    if (_started || _condition()) {
        _resumable->Resume(Coroutine::Delta());
    }
    _started = true;
    _ended = !_condition();
    return !_ended;
}

bool TimedJoinBlock::MoveNext() {
    if (_ended) {
        return false;
    }
    // With a _waitTime of 1.0 and deltas of 0.5, the first advance leaves 1.0, the second 0.5, and
    // the third 0.0, which still resumes before ending the join.
    if (_started) {
        _waitTime -= Coroutine::Delta();
        _resumable->Resume(Coroutine::Delta());
    } else if (_waitTime > 0.0f && !_resumable->Finished()) {
        _resumable->Resume(Coroutine::Delta());
    }
    _started = true;
    _ended = _waitTime <= 0.0f || _resumable->Finished();
    return !_ended;
}

} // namespace detail

namespace ResumableExtensions {

namespace {

void RequireResumable(const std::shared_ptr<IResumable>& resumable) {
    if (!resumable) {
        throw NullReferenceException("A join needs a resumable");
    }
}

} // namespace

BlockPtr Join(std::shared_ptr<IResumable> resumable) {
    RequireResumable(resumable);
    return std::make_shared<detail::JoinBlock>(std::move(resumable));
}

BlockPtr JoinWhile(std::shared_ptr<IResumable> resumable, Condition condition) {
    RequireResumable(resumable);
    if (!condition) {
        throw NullReferenceException("JoinWhile needs a condition");
    }
    return std::make_shared<detail::JoinWhileBlock>(std::move(resumable), std::move(condition));
}

BlockPtr TimedJoin(std::shared_ptr<IResumable> resumable, float waitTime) {
    RequireResumable(resumable);
    return std::make_shared<detail::TimedJoinBlock>(std::move(resumable), waitTime);
}

} // namespace ResumableExtensions
} // namespace Velqor::Tarn

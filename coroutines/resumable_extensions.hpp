#pragma once

#include "coroutines/condition.hpp"
#include "coroutines/i_block.hpp"
#include "coroutines/i_resumable.hpp"

#include <memory>

/// Blocks that drive another resumable from inside a coroutine's step, once per advance, with the joining
/// coroutine's `Coroutine::Delta()` (0 when advanced outside any resume). Yield one from a block to wait.
///
/// Each call makes a new single-use block; once ended, advancing it again does nothing and reports the end.
/// Their `Reset` raises `NotSupportedException`; disposing them does nothing (the joined resumable is neither
/// disposed nor stopped). Errors from the resumable or the condition leave the advance at once.
/// Each block keeps a reference to the resumable. Null arguments raise `NullReferenceException`.
namespace Velqor::Tarn::ResumableExtensions {

/// Resumes `resumable` once per advance until it is finished; the joining block goes on within the resume in
/// which it finishes. An already finished resumable ends the join at once without being resumed.
BlockPtr Join(std::shared_ptr<IResumable> resumable);

/// Resumes `resumable` once per advance while `condition()` holds, without consulting its `Finished`.
/// The first advance tests the condition before and after resuming; later advances resume, then test.
/// A condition false from the start ends the join at once without resuming.
BlockPtr JoinWhile(std::shared_ptr<IResumable> resumable, Condition condition);

/// Resumes `resumable` once per advance until it is finished or `waitTime` seconds of resume time are used
/// up, whichever comes first. As with `Coroutine::Sleep`, the first advance's delta is not counted; the
/// advance in which the time runs out still resumes the resumable. `waitTime` <= 0 ends at once without
/// resuming.
BlockPtr TimedJoin(std::shared_ptr<IResumable> resumable, float waitTime);

} // namespace Velqor::Tarn::ResumableExtensions

#pragma once

#include <memory>

namespace Velqor::Tarn::detail {

/// Lets go of `reference`, a monad held by another monad. Releasing the last reference to a long chain of
/// monads that each hold the next (a `Then` whose binder made another `Then`, a hundred thousand deep) would
/// otherwise destroy the chain by recursion, one nested destructor per link: here a release made while
/// another is under way on the same thread is queued, and the outermost one works the queue off, so any
/// length is released in a loop.
void ReleaseLinked(std::shared_ptr<const void> reference) noexcept;

} // namespace Velqor::Tarn::detail

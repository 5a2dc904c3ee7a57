#pragma once

namespace Velqor::Tarn {

class Coroutine;

namespace detail {

/// The interface behind `Coroutine::IOperation`. It lives here, outside `Coroutine`, only so that
/// `Yielded` can name it before `Coroutine` is complete; always spell it `Coroutine::IOperation`.
class CoroutineOperation {
public:
    virtual ~CoroutineOperation() = default;

    /// Acts on the coroutine whose block yielded this operation, inside that coroutine's step.
    virtual void Execute(Coroutine& coroutine) = 0;
};

} // namespace detail
} // namespace Velqor::Tarn

#pragma once

#include <exception>
#include <memory>

namespace Velqor::Tarn {

/// The completing side of a monad: what a user's block calls to set the outcome.
template <class T>
class IReturn {
public:
    virtual ~IReturn() = default;

    /// Completes with `result`.
    virtual void Accept(T result) = 0;
    /// Completes with `error`.
    virtual void Fail(std::exception_ptr error) = 0;
};

/// How the completing side is handed to a user's block.
template <class T>
using ReturnPtr = std::shared_ptr<IReturn<T>>;

} // namespace Velqor::Tarn

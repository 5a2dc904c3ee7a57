#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velqor::Tarn {

/// Base of every error the library raises. Catch this to handle any misuse of the runtime.
/// Also raised as is for a block that yields a value of no known kind.
class TarnException : public std::runtime_error {
public:
    explicit TarnException(const std::string& message) : std::runtime_error(message) {}
};

/// A call that is not valid in the object's current state (reading `Current` of `EmptyBlock`,
/// resuming a coroutine from inside its own step, resuming an executor during its own pass).
class InvalidOperationException : public TarnException {
public:
    explicit InvalidOperationException(const std::string& message) : TarnException(message) {}
};

/// An operation the object does not offer (`Reset` of a sleep, of a join block, of a coroutine-function
/// block).
class NotSupportedException : public TarnException {
public:
    explicit NotSupportedException(const std::string& message) : TarnException(message) {}
};

/// A required object (a block, a resumable, a condition) was missing. Raised by an explicit check,
/// never by dereferencing.
class NullReferenceException : public TarnException {
public:
    explicit NullReferenceException(const std::string& message) : TarnException(message) {}
};

/// An argument out of its allowed range (for example a `CopyTo` target that is too small).
class ArgumentException : public TarnException {
public:
    explicit ArgumentException(const std::string& message) : TarnException(message) {}
};

/// Several errors at once, in the order they happened. The inner errors are kept as
/// `std::exception_ptr` so they can be rethrown with their own types.
class AggregateException : public TarnException {
public:
    /// The message used when none is given.
    static constexpr const char* defaultMessage = "One or more errors occurred.";

    explicit AggregateException(std::vector<std::exception_ptr> innerExceptions = {});
    AggregateException(const std::string& message, std::vector<std::exception_ptr> innerExceptions);

    /// The inner errors, in order; may be empty.
    const std::vector<std::exception_ptr>& InnerExceptions() const noexcept { return _innerExceptions; }

private:
    std::vector<std::exception_ptr> _innerExceptions;
};

} // namespace Velqor::Tarn

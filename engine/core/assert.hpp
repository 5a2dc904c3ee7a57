#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

/// What a failed `BW_ASSERT` knows about itself.
struct AssertInfo {
    std::string_view expression; ///< the condition as written
    std::string_view message;    ///< the message given to the assert
    std::string_view file;
    int line = 0;
};

/// Called when an assert fails. The default prints the failure to standard error and aborts;
/// a handler that returns makes the assert return to its caller (so a handler should throw
/// or abort: code after an assert relies on its condition).
using AssertHandler = void (*)(const AssertInfo& info);

/// Installs `handler` (nullptr restores the default) and returns the previous one.
/// Not thread-safe: install handlers at start-up or in a test fixture.
AssertHandler SetAssertHandler(AssertHandler handler);

/// The exception thrown by `ThrowingAssertHandler`; `what()` is the assert's message.
class AssertionError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// A handler for tests: throws `AssertionError` carrying the message.
[[noreturn]] void ThrowingAssertHandler(const AssertInfo& info);

/// Installs `ThrowingAssertHandler` for the lifetime of this object, then restores the previous handler.
class ScopedThrowingAsserts {
public:
    ScopedThrowingAsserts() : _previous(SetAssertHandler(&ThrowingAssertHandler)) {}
    ~ScopedThrowingAsserts() { SetAssertHandler(_previous); }
    ScopedThrowingAsserts(const ScopedThrowingAsserts&) = delete;
    ScopedThrowingAsserts& operator=(const ScopedThrowingAsserts&) = delete;

private:
    AssertHandler _previous;
};

namespace detail {
void AssertFailed(std::string_view expression, std::string_view message, std::string_view file, int line);
} // namespace detail

} // namespace Engine

/// Checks a programming precondition in every build type. `message` (anything convertible to
/// std::string_view, evaluated only on failure) says what the caller did wrong.
#define BW_ASSERT(condition, message)                                                                        \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::Engine::detail::AssertFailed(#condition, (message), __FILE__, __LINE__);                       \
        }                                                                                                    \
    } while (false)

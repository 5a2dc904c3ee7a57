/*
 * Routes failed asserts to one process-wide handler, held in an atomic that starts at the
 * printing, aborting default.
 */
#include "engine/core/assert.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Engine {
namespace {

void DefaultAssertHandler(const AssertInfo& info) {
    // The views need not end in a null character, so each is printed with an explicit length.
    std::fprintf(stderr, "Assertion failed: %.*s (%.*s) at %.*s:%d\n", static_cast<int>(info.message.size()),
                 info.message.data(), static_cast<int>(info.expression.size()), info.expression.data(),
                 static_cast<int>(info.file.size()), info.file.data(), info.line);
    std::fflush(stderr);
    std::abort();
}

std::atomic<AssertHandler> currentHandler{&DefaultAssertHandler};

} // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    // Null is replaced before it is stored, so AssertFailed can call what it loads without a
    // check.
    return currentHandler.exchange(handler ? handler : &DefaultAssertHandler);
}

void ThrowingAssertHandler(const AssertInfo& info) {
    throw AssertionError(std::string(info.message));
}

namespace detail {

void AssertFailed(std::string_view expression, std::string_view message, std::string_view file, int line) {
    currentHandler.load()(AssertInfo{expression, message, file, line});
}

} // namespace detail
} // namespace Engine

// What goes wrong, and where it shows: an exception thrown by a block leaves the resume that ran
// it; misuse raises the library's own exceptions; a monad's failure is a value in Error(), and a
// combinator whose members all fail reports every error at once. Exits 0 when each shows where
// expected.
#include "coroutines/tarn.hpp"
#include "monads/monad.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>

using namespace Velqor::Tarn;

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    failures += ok ? 0 : 1;
}

Block Faulty() {
    co_yield nullptr;
    throw std::runtime_error("the block broke");
}

Block YieldsSomethingElse() {
    co_yield 42; // neither none, a block nor an operation
}

} // namespace

int main() {
    // A block's exception leaves the executor's pass; catch it around Resume. The coroutine is
    // left as it was: dispose it to end it.
    Executor executor;
    auto faulty = ExecutorExtensions::Add(executor, Faulty());
    executor.Resume(0.1f);
    std::string caught;
    try {
        executor.Resume(0.1f);
    } catch (const std::runtime_error& error) {
        caught = error.what();
    }
    faulty->Dispose();
    Expect(caught == "the block broke" && faulty->Finished(), "a block's exception leaves Resume");

    // Misuse raises TarnException or one of its kinds.
    Coroutine odd(YieldsSomethingElse());
    bool rejected = false;
    try {
        odd.Resume(0.1f);
    } catch (const TarnException&) {
        rejected = true;
    }
    Expect(rejected, "a yield of another kind of value is rejected");
    bool nullRefused = false;
    try {
        executor.Add(nullptr);
    } catch (const NullReferenceException&) {
        nullRefused = true;
    }
    Expect(nullRefused, "a null member is refused");

    // A monad never throws its failure: it keeps it in Error(), to test before Result().
    auto parse = Monad::WithFunc([]() -> int { throw std::invalid_argument("not a number"); });
    Coroutine(parse->Do()).Resume(0.1f);
    Expect(parse->Error() != nullptr, "a function's exception becomes Error()");
    try {
        std::rethrow_exception(parse->Error());
    } catch (const std::invalid_argument& error) {
        Expect(std::string(error.what()) == "not a number", "Error() keeps the exception's own type");
    }

    // Every member failing: one AggregateException with all their errors, in member order.
    auto none =
        Monad::WhenAnyCompleted(Monad::WithError<int>(std::make_exception_ptr(std::runtime_error("a"))),
                                Monad::WithError<int>(std::make_exception_ptr(std::runtime_error("b"))));
    Coroutine(none->Do()).Resume(0.1f);
    try {
        std::rethrow_exception(none->Error());
    } catch (const AggregateException& all) {
        Expect(all.InnerExceptions().size() == 2, "all members failing gives their two errors together");
    }
    return failures == 0 ? 0 : 1;
}

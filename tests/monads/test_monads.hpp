#pragma once

#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/exceptions.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/i_monad.hpp"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velqor::Tarn::Testing {

/// What happened, in order: "A do", "A step", "A dispose", "A destroy", or any note a test adds.
class EventLog {
public:
    void Add(std::string event) { _events.push_back(std::move(event)); }
    const std::vector<std::string>& Events() const { return _events; }
    /// The events that end with `suffix` (" dispose" for every dispose), in order.
    std::vector<std::string> Only(const std::string& suffix) const {
        std::vector<std::string> found;
        for (const std::string& event : _events) {
            if (event.size() >= suffix.size() &&
                event.compare(event.size() - suffix.size(), suffix.size(), suffix) == 0) {
                found.push_back(event);
            }
        }
        return found;
    }
    void Clear() { _events.clear(); }

private:
    std::vector<std::string> _events;
};

/// A distinct error per name, so tests can tell which one survived.
struct TestError : std::runtime_error {
    explicit TestError(const std::string& name) : std::runtime_error(name) {}
};

inline std::exception_ptr MakeError(const std::string& name) {
    return std::make_exception_ptr(TestError(name));
}

/// The message of `error`, or "" for none.
inline std::string MessageOf(const std::exception_ptr& error) {
    if (!error) {
        return "";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "?";
    }
}

/// A monad whose every run suspends `suspensions` times and then ends, succeeding with `result` or failing
/// with `error`; or throws out of its `throwAtStep`-th step (1-based). It logs "N do" per `Do()`, "N step"
/// per step, "N dispose" per dispose of a run's block and "N destroy" when a run's block is destroyed, so
/// tests can prove stepping, disposal and lifetime orders.
template <class T>
class ScriptedMonad final : public IMonad<T> {
public:
    ScriptedMonad(std::string name, std::shared_ptr<EventLog> log, int suspensions, T result,
                  std::exception_ptr error = nullptr)
        : name(std::move(name)), log(std::move(log)), suspensions(suspensions), result(std::move(result)),
          error(std::move(error)) {}

    const T& Result() const noexcept override { return _result; }
    const std::exception_ptr& Error() const noexcept override { return _error; }
    BlockPtr Do() override {
        log->Add(name + " do");
        return std::make_shared<Run>(*this);
    }

    std::string name;
    std::shared_ptr<EventLog> log;
    int suspensions;
    T result;
    std::exception_ptr error;
    int throwAtStep = 0;

private:
    class Run final : public detail::RunBlock {
    public:
        explicit Run(ScriptedMonad& monad) : _monad(monad), _name(monad.name), _log(monad.log) {}
        ~Run() override { _log->Add(_name + " destroy"); }

        bool MoveNext() override {
            _log->Add(_name + " step");
            ++_steps;
            if (_steps == _monad.throwAtStep) {
                throw TestError(_name + " threw");
            }
            if (_steps <= _monad.suspensions) {
                return Suspend();
            }
            if (_monad.error) {
                _monad._error = _monad.error;
            } else {
                _monad._result = _monad.result;
                _monad._error = nullptr;
            }
            return End();
        }
        void Dispose() override { _log->Add(_name + " dispose"); }

    private:
        // Tests keep their scripted monads alive for the whole test.
        ScriptedMonad& _monad;
        std::string _name;
        std::shared_ptr<EventLog> _log;
        int _steps = 0;
    };

    T _result{};
    std::exception_ptr _error;
};

template <class T>
std::shared_ptr<ScriptedMonad<T>> Scripted(std::string name, const std::shared_ptr<EventLog>& log,
                                           int suspensions, T result, std::exception_ptr error = nullptr) {
    return std::make_shared<ScriptedMonad<T>>(std::move(name), log, suspensions, std::move(result),
                                              std::move(error));
}

/// One scripted member of a combinator test: it suspends `suspensions` times, so it ends in step
/// suspensions + 1 of the combinator, and then fails when `fails`, else succeeds with 10 times its position
/// (1-based).
struct MemberScript {
    int suspensions;
    bool fails = false;
};

/// Members named A, B, C... in order, logging to `log`; a failing member's error carries its name.
inline std::vector<MonadPtr<int>> MakeMembers(const std::vector<MemberScript>& scripts,
                                              const std::shared_ptr<EventLog>& log) {
    std::vector<MonadPtr<int>> members;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const std::string name(1, static_cast<char>('A' + i));
        members.push_back(Scripted(name, log, scripts[i].suspensions, static_cast<int>(i + 1) * 10,
                                   scripts[i].fails ? MakeError(name) : nullptr));
    }
    return members;
}

/// Runs one monad nested in a coroutine, one resume at a time, and notes the resume in which the outer block
/// went on (the step in which the monad's run ended).
class Runner {
public:
    template <class P>
    explicit Runner(const P& monad) : _coroutine(_Outer(monad->Do(), _resume, _endedIn)) {}
    explicit Runner(BlockPtr block) : _coroutine(_Outer(std::move(block), _resume, _endedIn)) {}
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// One resume; true once the run has ended.
    bool Step(float delta = 0.1f) {
        ++_resume;
        _coroutine.Resume(delta);
        return Ended();
    }
    /// Resumes until the run ends or `maxResumes` resumes were made; the resume in which it ended, or 0.
    int RunToEnd(int maxResumes = 1000, float delta = 0.1f) {
        while (!Ended() && _resume < maxResumes) {
            Step(delta);
        }
        return _endedIn;
    }
    bool Ended() const { return _endedIn != 0; }
    /// The resume in which the run ended; 0 while it has not.
    int EndedIn() const { return _endedIn; }
    int Resumes() const { return _resume; }
    Coroutine& GetCoroutine() { return _coroutine; }

private:
    static Block _Outer(BlockPtr inner, const int& resume, int& endedIn) {
        co_yield inner;
        endedIn = resume;
    }

    int _resume = 0;
    int _endedIn = 0;
    Coroutine _coroutine;
};

} // namespace Velqor::Tarn::Testing

#pragma once

namespace Velqor::Tarn {

class Coroutine;
class Executor;

/// Anything that advances when resumed: a `Coroutine`, an `Executor`, or a type of your own.
class IResumable {
public:
    virtual ~IResumable() = default;

    /// True when nothing is left to run.
    virtual bool Finished() const = 0;

    /// Advances once. `delta` is the time in seconds since the previous resume (>= 0 in normal use).
    virtual void Resume(float delta) = 0;

private:
    friend class Coroutine;
    friend class Executor;
    // Set only by `Coroutine`, so an executor can recognise its coroutines without a cast that searches.
    bool _isCoroutine = false;
};

} // namespace Velqor::Tarn

#pragma once

namespace Velqor::Tarn {

/// Anything that advances when resumed: a `Coroutine`, an `Executor`, or a type of your own.
class IResumable {
public:
    virtual ~IResumable() = default;

    /// True when nothing is left to run.
    virtual bool Finished() const = 0;

    /// Advances once. `delta` is the time in seconds since the previous resume (>= 0 in normal use).
    virtual void Resume(float delta) = 0;
};

} // namespace Velqor::Tarn

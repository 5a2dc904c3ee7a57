/*
 * Lets blocks wait for another block's end without stepping it: Joinable::MoveNext advances the
 * target and stores the outcome in _running, which JoinableWait merely reads. A wait therefore
 * ends only if something else keeps advancing the Joinable.
 */
#include "coroutines/joinable.hpp"

#include "coroutines/exceptions.hpp"

#include <utility>

namespace Velqor::Tarn {

namespace {

class JoinableWait final : public IBlock {
public:
    explicit JoinableWait(std::shared_ptr<const Joinable> joinable) noexcept
        : _joinable(std::move(joinable)) {}

    bool MoveNext() override { return _joinable->Running(); }
    const Yielded& Current() const override { return _current; }
    void Reset() override { throw NotSupportedException("The block of Joinable::Join cannot be reset"); }

private:
    // Never assigned, so it stays none.
    Yielded _current;
    std::shared_ptr<const Joinable> _joinable;
};

} // namespace

Joinable::Joinable(BlockPtr target) : _target(std::move(target)) {
    if (!_target) {
        throw NullReferenceException("Joinable needs a block");
    }
}

std::shared_ptr<Joinable> Joinable::Make(BlockPtr target) {
    return std::make_shared<Joinable>(std::move(target));
}

// When the target throws, the assignment is skipped and _running keeps its previous value.
bool Joinable::MoveNext() {
    _running = _target->MoveNext();
    return _running;
}

BlockPtr Joinable::Join() {
    return std::make_shared<JoinableWait>(shared_from_this());
}

} // namespace Velqor::Tarn

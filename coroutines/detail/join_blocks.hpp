#pragma once

#include "coroutines/condition.hpp"
#include "coroutines/i_block.hpp"
#include "coroutines/i_resumable.hpp"

#include <memory>

namespace Velqor::Tarn::detail {

/// Shared shape of the join blocks: yields none until it ends, ends for good, cannot be reset.
class JoinBlockBase : public IBlock {
public:
    const Yielded& Current() const override { return _current; }
    /// Raises `NotSupportedException`.
    void Reset() override;

protected:
    bool _started = false;
    bool _ended = false;

private:
    Yielded _current;
};

/// The block of `ResumableExtensions::Join`.
class JoinBlock final : public JoinBlockBase {
public:
    explicit JoinBlock(std::shared_ptr<IResumable> resumable) noexcept : _resumable(std::move(resumable)) {}
    bool MoveNext() override;

private:
    std::shared_ptr<IResumable> _resumable;
};

/// The block of `ResumableExtensions::JoinWhile`.
class JoinWhileBlock final : public JoinBlockBase {
public:
    JoinWhileBlock(std::shared_ptr<IResumable> resumable, Condition condition) noexcept
        : _condition(std::move(condition)), _resumable(std::move(resumable)) {}
    bool MoveNext() override;

private:
    Condition _condition;
    std::shared_ptr<IResumable> _resumable;
};

/// The block of `ResumableExtensions::TimedJoin`.
class TimedJoinBlock final : public JoinBlockBase {
public:
    TimedJoinBlock(std::shared_ptr<IResumable> resumable, float waitTime) noexcept
        : _waitTime(waitTime), _resumable(std::move(resumable)) {}
    bool MoveNext() override;

private:
    float _waitTime;
    std::shared_ptr<IResumable> _resumable;
};

} // namespace Velqor::Tarn::detail

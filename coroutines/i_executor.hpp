#pragma once

#include "coroutines/i_resumable.hpp"

#include <memory>

namespace Velqor::Tarn {

/// Something that takes resumables and resumes them later (an `Executor`).
class IExecutor {
public:
    virtual ~IExecutor() = default;

    /// Takes a reference to `resumable`; it must not be null.
    virtual void Add(std::shared_ptr<IResumable> resumable) = 0;
};

} // namespace Velqor::Tarn

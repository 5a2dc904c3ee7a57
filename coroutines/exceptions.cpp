/*
 * Builds the aggregate error, whose message takes nothing from the inner errors.
 */
#include "coroutines/exceptions.hpp"

#include <utility>

namespace Velqor::Tarn {

// An empty list is accepted and still gets the default message.
AggregateException::AggregateException(std::vector<std::exception_ptr> innerExceptions)
    : AggregateException(defaultMessage, std::move(innerExceptions)) {}

AggregateException::AggregateException(const std::string& message,
                                       std::vector<std::exception_ptr> innerExceptions)
    : TarnException(message), _innerExceptions(std::move(innerExceptions)) {}

} // namespace Velqor::Tarn

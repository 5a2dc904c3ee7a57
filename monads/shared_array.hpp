#pragma once

#include <memory>
#include <vector>

namespace Velqor::Tarn {

/// An immutable array shared by reference: the member lists of the concurrent monads and the arrays they
/// produce. Null stands for a missing array (a result not yet produced, or a member list not given).
template <class T>
using SharedArray = std::shared_ptr<const std::vector<T>>;

} // namespace Velqor::Tarn

#pragma once

#include <stdexcept>

namespace Engine {

/// A type description that is built wrongly: a name registered twice, the same annotation type
/// attached twice to one member, a member name used twice in one type.
class DescriptionError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace Engine

#pragma once

#include <string>
#include <typeinfo>

namespace DataDetail {

/// The readable spelling of a type ("StageSetting::StageSettingItem"), for error messages.
std::string TypeName(const std::type_info& type);

} // namespace DataDetail

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Object;
} // namespace Engine

namespace Author {

/// The actions the data editor offers on a record: the described methods marked
/// `NodeActionAttribute`, named by the annotation's `actionName` or else by the method's name.
namespace NodeActions {

/// The names of `record`'s actions, in description order (base types' first).
std::vector<std::string> Names(const Engine::Object& record);

/// Runs the action of `record` whose name (or method name) is `name`; whatever it logs goes to
/// the engine's log.
/// @return false when `record` has no such action (nothing runs).
bool Run(Engine::Object& record, std::string_view name);

} // namespace NodeActions

} // namespace Author

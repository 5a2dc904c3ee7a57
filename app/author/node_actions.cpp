/*
 * Lists and runs the methods of a record that are marked as node actions. Names and Run share
 * ForEachAction, so each name that is listed can also be run, and both go through the methods in
 * the same order.
 */
#include "app/author/node_actions.hpp"

#include "data/data_editor_annotations.hpp"
#include "data/member_info.hpp"
#include "engine/core/object.hpp"
#include "engine/core/type_description.hpp"

namespace Author::NodeActions {

namespace {

using PellanCollections::DataEditor::NodeActionAttribute;

// The visitor returns false to stop the walk. A record whose type has no description simply has no
// actions.
template <class Visit>
void ForEachAction(const Engine::Object& record, Visit visit) {
    const Engine::TypeDescription* type = Engine::TypeRegistry::Of(record);
    if (type == nullptr) {
        return;
    }
    for (const auto& entry : type->AllMethods()) {
        // A method that hides a base's marked one counts as marked, as the editor sees it.
        const PellanCollections::DataEditor::MemberInfo method(entry);
        if (const auto* action = method.FindAnnotation<NodeActionAttribute>()) {
            if (!visit(*type, entry, action->actionName.value_or(entry.method->Name()))) {
                return;
            }
        }
    }
}

} // namespace

std::vector<std::string> Names(const Engine::Object& record) {
    std::vector<std::string> names;
    ForEachAction(record, [&](const Engine::TypeDescription&, const auto&, const std::string& name) {
        names.push_back(name);
        return true;
    });
    return names;
}

bool Run(Engine::Object& record, std::string_view name) {
    bool ran = false;
    ForEachAction(record,
                  [&](const Engine::TypeDescription& type, const Engine::TypeDescription::MethodEntry& entry,
                      const std::string& actionName) {
                      // Either the shown name or the method's own name matches.
                      if (actionName != name && entry.method->Name() != name) {
                          return true;
                      }
                      // The method expects the part of the object that declares it, so the
                      // complete object's address is adjusted to that type.
                      void* self = type.AdjustTo(*entry.declaringType, dynamic_cast<void*>(&record));
                      entry.method->Invoke(self);
                      ran = true;
                      // Stopping at the first match means at most one method runs, even when two
                      // share a name.
                      return false;
                  });
    return ran;
}

} // namespace Author::NodeActions

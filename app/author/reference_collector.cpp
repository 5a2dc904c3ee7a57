/*
 * Turns the object references met while JSON is written into numbered tokens and keeps the
 * objects, so that the references can be looked up or put into words afterwards. ReferenceTo fills
 * the list that TargetOf reads, and both Text and Described ask TargetOf before they treat a value
 * as plain JSON. A token therefore has meaning only with the collector that issued it.
 */
#include "app/author/reference_collector.hpp"

#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/type_description.hpp"

namespace Author {

Engine::Json ReferenceCollector::ReferenceTo(const Engine::Ref<Engine::Object>& target) {
    if (target.IsEmpty()) {
        return nullptr;
    }
    Engine::Json token = Engine::Json::object();
    // The index is taken before the push, so the first target gets 0. A target met twice gets two
    // tokens.
    token["$ref"] = _targets.size();
    _targets.push_back(target);
    return token;
}

Engine::Ref<Engine::Object> ReferenceCollector::TargetOf(const Engine::Json& value) const {
    if (!value.is_object() || value.size() != 1) {
        return {};
    }
    const auto it = value.find("$ref");
    // ReferenceTo stores the index as an unsigned number, so a negative or fractional one is no
    // token, and neither is an index past the end of the list.
    if (it == value.end() || !it->is_number_unsigned() || it->get<std::size_t>() >= _targets.size()) {
        return {};
    }
    return _targets[it->get<std::size_t>()];
}

std::string ReferenceCollector::Describe(const Engine::Ref<Engine::Object>& target) {
    const Engine::Object* object = target.Get();
    if (object == nullptr) {
        return "(gone)";
    }
    if (const auto* asset = dynamic_cast<const Engine::Asset*>(object)) {
        return asset->AssetPath().empty() ? asset->Name() : asset->AssetPath();
    }
    if (const auto* node = dynamic_cast<const Engine::SceneObject*>(object)) {
        return node->Name();
    }
    if (const auto* component = dynamic_cast<const Engine::Component*>(object)) {
        const Engine::TypeDescription* type = Engine::TypeRegistry::Of(*component);
        return (type != nullptr ? type->Name() : std::string("component")) + " on " +
               component->GetObject().Name();
    }
    return "(object)";
}

std::string ReferenceCollector::Text(const Engine::Json& value) const {
    if (value.is_null()) {
        return "";
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (const auto target = TargetOf(value); !target.IsEmpty()) {
        return Describe(target);
    }
    if (value.is_array()) {
        std::string text = "[";
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A null element is spelled out here because Text would give "" for it: [1, null, "a"]
            // becomes [1, null, a].
            text += (i > 0 ? ", " : "") + (value[i].is_null() ? std::string("null") : Text(value[i]));
        }
        return text + "]";
    }
    return value.dump();
}

Engine::Json ReferenceCollector::Described(const Engine::Json& value) const {
    // Tokens are JSON objects too, so they must be recognised before the descent into members.
    if (const auto target = TargetOf(value); !target.IsEmpty()) {
        return Describe(target);
    }
    Engine::Json result = value;
    if (value.is_array() || value.is_object()) {
        for (auto it = result.begin(); it != result.end(); ++it) {
            *it = Described(*it);
        }
    }
    return result;
}

} // namespace Author

#pragma once

#include "engine/core/json_context.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace Author {

/// A JSON write context that keeps the objects that references point at, so a member's value can
/// be written through its type description and its references followed afterwards. Each non-empty
/// reference is written as `{"$ref": n}`, n indexing `Targets()`; an empty one as null.
class ReferenceCollector final : public Engine::JsonWriteContext {
public:
    Engine::Json ReferenceTo(const Engine::Ref<Engine::Object>& target) override;

    /// The target of a value written as `{"$ref": n}`, or an empty Ref for any other value.
    Engine::Ref<Engine::Object> TargetOf(const Engine::Json& value) const;

    /// How a person names `target`: an asset by its path (or name when made in code), a scene
    /// object by its name, a component as "Type on object"; "(gone)" for a destroyed one.
    static std::string Describe(const Engine::Ref<Engine::Object>& target);

    /// `value` as one line of text: strings as they are, references as `Describe` says, null as
    /// "", arrays as "[a, b]" of their elements' texts, anything else as compact JSON.
    std::string Text(const Engine::Json& value) const;

    /// `value` with every `{"$ref": n}` inside it replaced by the text `Describe` gives, for showing
    /// a value whose references cannot be written as reference strings.
    Engine::Json Described(const Engine::Json& value) const;

private:
    std::vector<Engine::Ref<Engine::Object>> _targets;
};

} // namespace Author

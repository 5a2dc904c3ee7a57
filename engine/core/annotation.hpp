#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Engine {

/// Base of annotation objects that tools attach to type descriptions, their members and methods
/// (the data editor's attributes, asset-menu entries). The engine itself reads none of them.
class Annotation {
public:
    virtual ~Annotation() = default;
};

/// An ordered list of annotations holding at most one of each dynamic type.
class AnnotationList {
public:
    /// Appends `annotation`.
    /// @throws DescriptionError when one of the same dynamic type is already there; `owner`
    /// names the member or type in the message.
    void Add(std::shared_ptr<const Annotation> annotation, const std::string& owner);

    /// The annotation of exactly type `A` (or derived from it), or nullptr.
    template <class A>
    const A* Find() const {
        for (const auto& annotation : _items) {
            if (const auto* match = dynamic_cast<const A*>(annotation.get())) {
                return match;
            }
        }
        return nullptr;
    }
    template <class A>
    bool Has() const {
        return Find<A>() != nullptr;
    }

    const std::vector<std::shared_ptr<const Annotation>>& All() const { return _items; }

private:
    std::vector<std::shared_ptr<const Annotation>> _items;
};

} // namespace Engine

#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Engine {

class MemberDescription;
class MethodDescription;
class TypeDescription;

/// Where an annotation is attached.
enum class AnnotationSite {
    Type,   ///< a type description (`AnnotateType`)
    Member, ///< a field or property
    Method, ///< a described method
};

/// The place an annotation is being attached to: the site, and the one description it names.
struct AnnotationPlace {
    AnnotationSite site = AnnotationSite::Type;
    const TypeDescription* type = nullptr;     ///< for `AnnotationSite::Type`
    const MemberDescription* member = nullptr; ///< for `AnnotationSite::Member`
    const MethodDescription* method = nullptr; ///< for `AnnotationSite::Method`
};

/// Base of annotation objects that tools attach to type descriptions, their members and methods
/// (the data editor's attributes, `AssetMenuEntry`, `Multiline`). The engine itself reads none of
/// them.
class Annotation {
public:
    virtual ~Annotation() = default;

    /// Why the annotation may not sit at `place`, or an empty string when it may. Asked once as it
    /// is attached, and a reason refuses it (`DescriptionError`). The default allows every place.
    virtual std::string PlacementError(const AnnotationPlace& place) const;
};

/// An ordered list of annotations holding at most one of each dynamic type.
class AnnotationList {
public:
    /// Appends `annotation`.
    /// @throws DescriptionError when one of the same dynamic type is already there; `owner`
    /// names the member or type in the message.
    void Add(std::shared_ptr<const Annotation> annotation, const std::string& owner);
    /// `Add`, first asking the annotation whether it may sit at `place`.
    /// @throws DescriptionError naming `owner` and the reason when it may not.
    void Add(std::shared_ptr<const Annotation> annotation, const std::string& owner,
             const AnnotationPlace& place);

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

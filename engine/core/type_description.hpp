#pragma once

#include "engine/core/annotation.hpp"
#include "engine/core/member_description.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

class Component;
class Object;

/// What kind of type a description is for.
enum class TypeKind {
    Record,    ///< a plain struct or class: a value member, or held by shared_ptr
    Component, ///< derived from Engine::Component
    DataAsset, ///< derived from Engine::DataAsset
    Asset,     ///< another Engine::Asset
    Object,    ///< another Engine::Object
};

/// The one description of a component, asset or record type: its name, base, factory, members
/// and methods. It serves JSON loading and saving, template copying and reflection. Written once
/// per type with `BW_DESCRIBE` (describe.hpp) and kept in the `TypeRegistry`.
class TypeDescription {
public:
    struct Setup {
        std::string name;
        std::type_index type;
        std::type_index baseType; ///< typeid(void) for none
        TypeKind kind;
        void* (*toBase)(void*) = nullptr; ///< converts a pointer to this type into one to the base
        std::function<std::unique_ptr<Object>()> createObject; ///< Object kinds; empty when abstract
        std::function<std::shared_ptr<void>()> createRecord;   ///< records; empty when abstract
        /// Components: the component an instance made by `createObject` is (a static conversion,
        /// cheaper than asking the object).
        Component* (*toComponent)(Object*) = nullptr;
    };
    explicit TypeDescription(Setup setup);
    ~TypeDescription();
    TypeDescription(const TypeDescription&) = delete;
    TypeDescription& operator=(const TypeDescription&) = delete;

    /// The name files use ("BoxShape", "StageSetting").
    const std::string& Name() const { return _setup.name; }
    std::type_index Type() const { return _setup.type; }
    TypeKind Kind() const { return _setup.kind; }
    /// The described base type, or nullptr (also when the base has no description).
    const TypeDescription* Base() const { return _base; }
    /// True when no instance can be made (abstract or not default-constructible).
    bool IsAbstract() const { return !_setup.createObject && !_setup.createRecord; }
    /// True when this is `other` or derives from it.
    bool IsA(const TypeDescription& other) const;

    /// A new default-constructed instance. @pre Kind() is not Record and not abstract (checked).
    std::unique_ptr<Object> CreateObject() const;
    /// A new default-constructed component. @pre Kind() is Component and not abstract (checked).
    std::unique_ptr<Component> CreateComponent() const;
    /// A new default-constructed record, as a pointer to this type. @pre a non-abstract Record (checked).
    std::shared_ptr<void> CreateRecord() const;

    /// Converts `self` (a pointer to this type) into a pointer to `base`. @pre IsA(base) (checked).
    void* AdjustTo(const TypeDescription& base, void* self) const;
    const void* AdjustTo(const TypeDescription& base, const void* self) const {
        return AdjustTo(base, const_cast<void*>(self));
    }

    /// Members declared by this type itself, in description order.
    const std::vector<std::unique_ptr<MemberDescription>>& OwnMembers() const { return _members; }
    const std::vector<std::unique_ptr<MethodDescription>>& OwnMethods() const { return _methods; }

    /// A member with the type that declares it.
    struct MemberEntry {
        const MemberDescription* member = nullptr;
        const TypeDescription* declaringType = nullptr;
        explicit operator bool() const { return member != nullptr; }
    };
    /// Every member, the base's first, each type's in description order.
    std::vector<MemberEntry> AllMembers() const;
    /// Calls `visit(entry)` for each of `AllMembers`, in that order, without making the list.
    template <class Visit>
    void ForEachMember(Visit&& visit) const {
        if (_base != nullptr) {
            _base->ForEachMember(visit);
        }
        for (const auto& member : _members) {
            visit(MemberEntry{member.get(), this});
        }
    }
    /// The member named `name` here or in a base (a derived type's member hides a base's), or an
    /// empty entry.
    MemberEntry FindMember(std::string_view name) const;
    /// Own member for editing (attaching annotations), or nullptr.
    MemberDescription* EditMember(std::string_view name);

    struct MethodEntry {
        const MethodDescription* method = nullptr;
        const TypeDescription* declaringType = nullptr;
        explicit operator bool() const { return method != nullptr; }
    };
    std::vector<MethodEntry> AllMethods() const;
    MethodEntry FindMethod(std::string_view name) const;

    /// Annotations on the type itself.
    const AnnotationList& Annotations() const { return _annotations; }
    template <class A>
    const A* FindAnnotation() const {
        return _annotations.Find<A>();
    }
    /// @throws DescriptionError when one of the same type is already attached or the annotation
    /// refuses a type (`Annotation::PlacementError`).
    void AddAnnotation(std::shared_ptr<const Annotation> annotation) {
        _annotations.Add(std::move(annotation), _setup.name, {AnnotationSite::Type, this, nullptr, nullptr});
    }

    /// Adds a member (used by `TypeBuilder`). @throws DescriptionError for a duplicate name.
    MemberDescription& AddMember(std::unique_ptr<MemberDescription> member);
    MethodDescription& AddMethod(std::unique_ptr<MethodDescription> method);

    /// A check of a whole value, `check(self)` with `self` a pointer to this type; it returns what
    /// is wrong or an empty string (used by `TypeBuilder::Check`).
    using ValueCheck = std::function<std::string(const void* self)>;
    void AddCheck(ValueCheck check) { _checks.push_back(std::move(check)); }
    /// What the first failing check of this type or a base says about `self`, or an empty string.
    std::string CheckValue(const void* self) const;

private:
    friend class TypeRegistry;
    Setup _setup;
    // Set by the registry when both this type and its base are registered, in whichever order.
    const TypeDescription* _base = nullptr;
    std::vector<ValueCheck> _checks;
    std::vector<std::unique_ptr<MemberDescription>> _members;
    std::vector<std::unique_ptr<MethodDescription>> _methods;
    AnnotationList _annotations;
};

/// Every type description of the process, by name and by C++ type. Descriptions register from
/// static initialisers (`BW_DESCRIBE`); lookups are for after start-up (from `main` on).
class TypeRegistry {
public:
    /// Takes ownership. @throws DescriptionError when the name or the type is already registered.
    static TypeDescription& Register(std::unique_ptr<TypeDescription> description);

    static const TypeDescription* Find(std::string_view name);
    static const TypeDescription* Find(std::type_index type);
    template <class T>
    static const TypeDescription* Find() {
        return Find(std::type_index(typeid(T)));
    }
    /// The description of `T`. @pre it is registered (checked).
    template <class T>
    static const TypeDescription& Get() {
        return Require(std::type_index(typeid(T)));
    }
    /// The description of the dynamic type of `object`, or nullptr.
    static const TypeDescription* Of(const Object& object);
    /// For attaching annotations after registration; nullptr when not registered.
    static TypeDescription* Edit(std::type_index type);
    /// Every description, ordered by name.
    static std::vector<const TypeDescription*> All();

private:
    static const TypeDescription& Require(std::type_index type);
};

} // namespace Engine

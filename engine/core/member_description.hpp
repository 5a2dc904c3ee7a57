#pragma once

#include "engine/core/annotation.hpp"
#include "engine/core/json_context.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace Engine {

/// One member of a described type: its name, its value type, a getter and a setter, and the
/// annotations tools attach. Made by `TypeBuilder` (describe.hpp).
///
/// The type-erased calls take `self`: a pointer to the object as the type that declares the
/// member (`TypeDescription::AdjustTo` converts a pointer of a derived type). Stored members are
/// loaded from and saved to JSON and copied with templates; members that are not stored exist for
/// reflection only and start from the constructor's values in copies.
class MemberDescription {
public:
    MemberDescription(std::string name, std::type_index valueType, bool stored, bool readOnly)
        : _name(std::move(name)), _valueType(valueType), _stored(stored), _readOnly(readOnly) {}
    virtual ~MemberDescription() = default;
    MemberDescription(const MemberDescription&) = delete;
    MemberDescription& operator=(const MemberDescription&) = delete;

    const std::string& Name() const { return _name; }
    /// The value type's name as descriptions write it: "float", "vec3", "Ref<RigidBody>",
    /// "vector<Collider>", a record or enum name.
    virtual std::string TypeName() const = 0;
    std::type_index ValueType() const { return _valueType; }
    bool IsStored() const { return _stored; }
    /// For builders: whether the member is loaded, saved and copied.
    void SetStored(bool stored) { _stored = stored; }
    bool IsReadOnly() const { return _readOnly; }

    /// The value, as a `std::any` holding the member's value type.
    virtual std::any Get(const void* self) const = 0;
    /// Sets the value. @throws std::invalid_argument when `value` does not hold the member's value
    /// type or the member is read-only.
    virtual void Set(void* self, const std::any& value) const = 0;

    /// True when the value is none: an empty or absent `Ref` (its target destroyed), or a null
    /// `std::shared_ptr`. Members of any other type are never none. Cost: one read.
    virtual bool IsNone(const void* self) const = 0;
    /// True when the member holds a `Ref` (to any target type).
    virtual bool HoldsRef() const = 0;
    /// The value of a `Ref` member as a Ref to its target's base (equal to the member's Ref).
    /// @throws std::invalid_argument when the member does not hold a Ref (see `HoldsRef`).
    virtual Ref<Object> GetRef(const void* self) const = 0;

    /// Reads the value from JSON (throws `AssetError` through the context).
    virtual void Read(void* self, const Json& json, JsonReadContext& context) const = 0;
    /// The value as JSON.
    virtual Json Write(const void* self, JsonWriteContext& context) const = 0;
    /// Sets `target`'s value to a copy of `source`'s, with every Ref inside mapped by `remap`.
    virtual void Copy(const void* source, void* target, const RefRemap& remap) const = 0;

    const AnnotationList& Annotations() const { return _annotations; }
    template <class A>
    const A* FindAnnotation() const {
        return _annotations.Find<A>();
    }
    /// @throws DescriptionError when an annotation of the same type is already attached or the
    /// annotation refuses the place (`Annotation::PlacementError`).
    void AddAnnotation(std::shared_ptr<const Annotation> annotation) {
        _annotations.Add(std::move(annotation), _name, {AnnotationSite::Member, nullptr, this, nullptr});
    }

private:
    std::string _name;
    std::type_index _valueType;
    bool _stored;
    bool _readOnly;
    AnnotationList _annotations;
};

/// An action of a described type, for tools (the data editor's buttons).
class MethodDescription {
public:
    MethodDescription(std::string name, std::function<std::any(void* self)> invoke)
        : _name(std::move(name)), _invoke(std::move(invoke)) {}

    const std::string& Name() const { return _name; }
    /// Calls the method on `self` (a pointer as the declaring type); the result is empty for void.
    std::any Invoke(void* self) const { return _invoke(self); }

    const AnnotationList& Annotations() const { return _annotations; }
    template <class A>
    const A* FindAnnotation() const {
        return _annotations.Find<A>();
    }
    /// @throws DescriptionError when an annotation of the same type is already attached or the
    /// annotation refuses the place (`Annotation::PlacementError`).
    void AddAnnotation(std::shared_ptr<const Annotation> annotation) {
        _annotations.Add(std::move(annotation), _name, {AnnotationSite::Method, nullptr, nullptr, this});
    }

private:
    std::string _name;
    std::function<std::any(void*)> _invoke;
    AnnotationList _annotations;
};

} // namespace Engine

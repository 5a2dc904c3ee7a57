/*
 * Describes types at run time and keeps the process-wide registry that finds a description by name
 * or by C++ type. `Register` links each description to its base, whichever of the two arrives
 * first. The resulting `_base` chain drives the rest: lookups by name walk from the derived type
 * up, while lists and value checks run from the topmost base down. Pointers to instances travel as
 * `void*`, so they must be converted level by level with `AdjustTo`.
 */
#include "engine/core/type_description.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/core/description_error.hpp"
#include "engine/core/object.hpp"

#include <algorithm>
#include <unordered_map>

namespace Engine {
namespace {

// Names are looked up as views, without making a string of each.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// `descriptions` owns the objects and the maps hold plain pointers to them. Each description has
// its own allocation, so those pointers stay valid as the vector grows.
struct Registry {
    std::vector<std::unique_ptr<TypeDescription>> descriptions;
    std::unordered_map<std::string, TypeDescription*, NameHash, std::equal_to<>> byName;
    std::unordered_map<std::type_index, TypeDescription*> byType;
    // Registered types whose base type is not registered yet, by that base type.
    std::unordered_multimap<std::type_index, TypeDescription*> awaitingBase;
};

Registry& TheRegistry() {
    // Built at the first call, so a static initialiser in another source file can register a type
    // before this file's own globals would have been set up.
    static Registry registry;
    return registry;
}

} // namespace

TypeDescription::TypeDescription(Setup setup) : _setup(std::move(setup)) {}
TypeDescription::~TypeDescription() = default;

bool TypeDescription::IsA(const TypeDescription& other) const {
    for (const TypeDescription* type = this; type != nullptr; type = type->Base()) {
        // Comparing addresses is enough because the registry accepts one description per type.
        if (type == &other) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<Object> TypeDescription::CreateObject() const {
    BW_ASSERT(static_cast<bool>(_setup.createObject),
              "CreateObject on a description of a record or abstract type");
    return _setup.createObject();
}

std::unique_ptr<Component> TypeDescription::CreateComponent() const {
    BW_ASSERT(_setup.kind == TypeKind::Component && static_cast<bool>(_setup.createObject),
              "CreateComponent on a description of something else than a component that can be made");
    std::unique_ptr<Object> made = _setup.createObject();
    // Descriptions written by `BW_DESCRIBE` convert statically; one set up by hand is asked.
    Component* component =
        _setup.toComponent != nullptr ? _setup.toComponent(made.get()) : dynamic_cast<Component*>(made.get());
    BW_ASSERT(component != nullptr, "a component description made something that is not a component");
    // The component pointer is taken and checked while `made` still owns the object; only then
    // does ownership pass to the new pointer. The two addresses may differ, so the converted one
    // must be used.
    made.release();
    return std::unique_ptr<Component>(component);
}

std::shared_ptr<void> TypeDescription::CreateRecord() const {
    BW_ASSERT(static_cast<bool>(_setup.createRecord),
              "CreateRecord on a description of an object or abstract type");
    return _setup.createRecord();
}

void* TypeDescription::AdjustTo(const TypeDescription& base, void* self) const {
    const TypeDescription* type = this;
    while (type != &base) {
        BW_ASSERT(type != nullptr && type->_setup.toBase != nullptr, "AdjustTo a type that is not a base");
        // The conversion belongs to the current level, so it has to run before `type` moves up.
        // The address can change at each step when a class has several bases. If `base` is this
        // very type, the loop doesn't run and `self` comes back unchanged.
        self = type->_setup.toBase(self);
        type = type->Base();
    }
    return self;
}

// The chain is collected from this type upwards and then read backwards to put the base first. A
// name described in both a base and a derived type is listed twice here, whereas `FindMember`
// returns only the derived one.
std::vector<TypeDescription::MemberEntry> TypeDescription::AllMembers() const {
    std::vector<const TypeDescription*> chain;
    for (const TypeDescription* type = this; type != nullptr; type = type->Base()) {
        chain.push_back(type);
    }
    std::vector<MemberEntry> result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& member : (*it)->_members) {
            result.push_back({member.get(), *it});
        }
    }
    return result;
}

std::string TypeDescription::CheckValue(const void* self) const {
    // The base's checks first; `self` is a pointer to this type, as each level's checks want it.
    if (_base != nullptr) {
        // Moves the pointer up one level and lets the recursion do the rest. For C derived from B
        // derived from A, the checks run A, B, C and the first failure ends the run, so a derived
        // check can rely on its bases having passed.
        if (std::string failure = _base->CheckValue(AdjustTo(*_base, self)); !failure.empty()) {
            return failure;
        }
    }
    for (const auto& check : _checks) {
        if (std::string failure = check(self); !failure.empty()) {
            return failure;
        }
    }
    return {};
}

// Scans the nearest type first, which is what makes a derived member hide one of the same name in
// a base.
TypeDescription::MemberEntry TypeDescription::FindMember(std::string_view name) const {
    for (const TypeDescription* type = this; type != nullptr; type = type->Base()) {
        for (const auto& member : type->_members) {
            if (member->Name() == name) {
                return {member.get(), type};
            }
        }
    }
    return {};
}

// Looks at this type only: an inherited member is shared with the other types derived from that
// base, so editing it from here would change them as well.
MemberDescription* TypeDescription::EditMember(std::string_view name) {
    for (const auto& member : _members) {
        if (member->Name() == name) {
            return member.get();
        }
    }
    return nullptr;
}

std::vector<TypeDescription::MethodEntry> TypeDescription::AllMethods() const {
    std::vector<const TypeDescription*> chain;
    for (const TypeDescription* type = this; type != nullptr; type = type->Base()) {
        chain.push_back(type);
    }
    std::vector<MethodEntry> result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& method : (*it)->_methods) {
            result.push_back({method.get(), *it});
        }
    }
    return result;
}

// Searches in the same order as `FindMember`, so the most derived method of that name wins.
TypeDescription::MethodEntry TypeDescription::FindMethod(std::string_view name) const {
    for (const TypeDescription* type = this; type != nullptr; type = type->Base()) {
        for (const auto& method : type->_methods) {
            if (method->Name() == name) {
                return {method.get(), type};
            }
        }
    }
    return {};
}

MemberDescription& TypeDescription::AddMember(std::unique_ptr<MemberDescription> member) {
    // Only this type's own members count as duplicates; repeating a name from a base is allowed
    // and hides it. The name is compared before `member` is moved from.
    if (EditMember(member->Name()) != nullptr) {
        throw DescriptionError("member \"" + member->Name() + "\" is described twice in type \"" + Name() +
                               "\"");
    }
    _members.push_back(std::move(member));
    return *_members.back();
}

MethodDescription& TypeDescription::AddMethod(std::unique_ptr<MethodDescription> method) {
    for (const auto& existing : _methods) {
        if (existing->Name() == method->Name()) {
            throw DescriptionError("method \"" + method->Name() + "\" is described twice in type \"" +
                                   Name() + "\"");
        }
    }
    _methods.push_back(std::move(method));
    return *_methods.back();
}

// Both duplicate checks come before the first insertion, so a refused description leaves the
// registry as it was.
TypeDescription& TypeRegistry::Register(std::unique_ptr<TypeDescription> description) {
    Registry& registry = TheRegistry();
    if (registry.byName.contains(description->Name())) {
        throw DescriptionError("type name \"" + description->Name() + "\" is described twice");
    }
    if (registry.byType.contains(description->Type())) {
        throw DescriptionError("type \"" + description->Name() + "\" is described twice");
    }
    // Taken now because `description` is empty once it has been moved into the list below; the
    // object itself doesn't move, so the reference stays good.
    TypeDescription& added = *description;
    registry.byName.emplace(added.Name(), &added);
    registry.byType.emplace(added.Type(), &added);
    if (added._setup.baseType != std::type_index(typeid(void))) {
        if (auto base = registry.byType.find(added._setup.baseType); base != registry.byType.end()) {
            added._base = base->second;
        } else {
            // Until the base registers, `Base()` is nullptr and walks up the chain stop at this
            // type.
            registry.awaitingBase.emplace(added._setup.baseType, &added);
        }
    }
    // Now the other direction: types that registered earlier and named this one as their base. If
    // Derived came first, it was parked under Base's type; registering Base finds it here, sets
    // its `_base` and removes the entry.
    const auto [first, last] = registry.awaitingBase.equal_range(added.Type());
    for (auto it = first; it != last; ++it) {
        it->second->_base = &added;
    }
    // Erased after the loop, since erasing an entry inside it would invalidate the iterator in
    // use.
    registry.awaitingBase.erase(first, last);
    registry.descriptions.push_back(std::move(description));
    return added;
}

const TypeDescription* TypeRegistry::Find(std::string_view name) {
    Registry& registry = TheRegistry();
    auto it = registry.byName.find(name);
    return it == registry.byName.end() ? nullptr : it->second;
}

const TypeDescription* TypeRegistry::Find(std::type_index type) {
    Registry& registry = TheRegistry();
    auto it = registry.byType.find(type);
    return it == registry.byType.end() ? nullptr : it->second;
}

const TypeDescription* TypeRegistry::Of(const Object& object) {
    // For a polymorphic object `typeid` gives the dynamic type, and the match is exact: an object
    // of an undescribed class gives nullptr even if its base class is described.
    return Find(std::type_index(typeid(object)));
}

TypeDescription* TypeRegistry::Edit(std::type_index type) {
    Registry& registry = TheRegistry();
    auto it = registry.byType.find(type);
    return it == registry.byType.end() ? nullptr : it->second;
}

std::vector<const TypeDescription*> TypeRegistry::All() {
    std::vector<const TypeDescription*> result;
    for (const auto& description : TheRegistry().descriptions) {
        result.push_back(description.get());
    }
    // Registration order depends on the order of static initialisers across source files, which
    // the language leaves open. Names are unique, so sorting by them gives one fixed order.
    std::sort(result.begin(), result.end(), [](auto* a, auto* b) { return a->Name() < b->Name(); });
    return result;
}

const TypeDescription& TypeRegistry::Require(std::type_index type) {
    const TypeDescription* found = Find(type);
    BW_ASSERT(found != nullptr, "the type has no description (BW_DESCRIBE)");
    return *found;
}

} // namespace Engine

#pragma once

#include "engine/core/annotation.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/data_asset.hpp"
#include "engine/core/member_description.hpp"
#include "engine/core/multiline.hpp"
#include "engine/core/type_description.hpp"
#include "engine/core/value_rules.hpp"
#include "engine/core/value_traits.hpp"

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace Engine {

namespace detail {

template <class V>
struct IsRefValue : std::false_type {};
template <class U>
struct IsRefValue<Ref<U>> : std::true_type {};
template <class V>
struct IsRefList : std::false_type {};
template <class U>
struct IsRefList<std::vector<Ref<U>>> : std::true_type {};
template <class V>
struct IsSharedValue : std::false_type {};
template <class R>
struct IsSharedValue<std::shared_ptr<R>> : std::true_type {};

/// A member of `T` with value type `V`, read through `get` and written through `set`.
template <class T, class V>
class TypedMember final : public MemberDescription {
public:
    using Getter = std::function<V(const T&)>;
    using Setter = std::function<void(T&, V)>;

    TypedMember(std::string name, Getter get, Setter set, bool stored)
        : MemberDescription(std::move(name), typeid(V), stored, !set), _get(std::move(get)),
          _set(std::move(set)) {}

    std::string TypeName() const override { return ValueTraits<V>::TypeName(); }

    std::any Get(const void* self) const override { return std::any(_get(*static_cast<const T*>(self))); }

    void Set(void* self, const std::any& value) const override {
        if (!_set) {
            throw std::invalid_argument("member \"" + Name() + "\" is read-only");
        }
        const V* typed = std::any_cast<V>(&value);
        if (typed == nullptr) {
            throw std::invalid_argument("member \"" + Name() + "\" holds " + TypeName() +
                                        ", not the value given");
        }
        _set(*static_cast<T*>(self), *typed);
    }

    bool IsNone(const void* self) const override {
        if constexpr (IsRefValue<V>::value) {
            return !_get(*static_cast<const T*>(self)).IsAlive();
        } else if constexpr (IsSharedValue<V>::value) {
            return _get(*static_cast<const T*>(self)) == nullptr;
        } else {
            (void)self;
            return false;
        }
    }

    bool HoldsRef() const override { return IsRefValue<V>::value; }

    Ref<Object> GetRef(const void* self) const override {
        if constexpr (IsRefValue<V>::value) {
            return Ref<Object>(_get(*static_cast<const T*>(self)));
        } else {
            (void)self;
            throw std::invalid_argument("member \"" + Name() + "\" holds " + TypeName() + ", not a Ref");
        }
    }

    void Read(void* self, const Json& json, JsonReadContext& context) const override {
        if (!_set) {
            context.Fail("member \"" + Name() + "\" is read-only");
        }
        V value = _get(*static_cast<const T*>(self));
        {
            auto references = context.AllowOtherFiles(_otherFiles);
            ValueTraits<V>::Read(json, value, context);
        }
        for (const auto& rule : _rules) {
            if (std::string failure = rule(value); !failure.empty()) {
                context.Fail(failure);
            }
        }
        _set(*static_cast<T*>(self), std::move(value));
    }

    /// Adds a rule the value must keep when read from a file (value_rules.hpp).
    template <class Rule>
    void AddRule(Rule rule) {
        if constexpr (std::is_same_v<Rule, TemplateReference>) {
            static_assert(IsRefValue<V>::value || IsRefList<V>::value,
                          "TemplateReference marks a member that holds references");
            _otherFiles = true;
        } else {
            _rules.push_back([rule](const V& value) { return rule(value); });
        }
    }

    Json Write(const void* self, JsonWriteContext& context) const override {
        return ValueTraits<V>::Write(_get(*static_cast<const T*>(self)), context);
    }

    void Copy(const void* source, void* target, const RefRemap& remap) const override {
        if (_set) {
            _set(*static_cast<T*>(target), ValueTraits<V>::Copy(_get(*static_cast<const T*>(source)), remap));
        }
    }

private:
    Getter _get;
    Setter _set;
    std::vector<std::function<std::string(const V&)>> _rules;
    bool _otherFiles = false;
};

} // namespace detail

/// The fluent builder a `BW_DESCRIBE` block receives as `d`:
///
///     BW_DESCRIBE(StageObject, Engine::Component) {
///         d.Field("title", &StageObject::title)
///          .Field("description", &StageObject::description, Engine::Multiline{})
///          .Property("group", &StageObject::GetGroup, &StageObject::SetGroup).NotStored()
///          .Method("AutoInit", &StageObject::AutoInit);
///     }
///
/// Members are kept in the order they are described; files are written in that order. Extra
/// arguments after the accessors are annotations (objects of types derived from `Annotation`).
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeDescription& description) : _description(description) {}

    /// A data member, stored (loaded, saved, copied).
    template <class V, class... Annotations>
    TypeBuilder& Field(std::string name, V T::*field, Annotations&&... annotations) {
        auto get = [field](const T& self) -> V {
            return self.*field;
        };
        auto set = [field](T& self, V value) {
            self.*field = std::move(value);
        };
        return Add<V>(std::move(name), get, set, true, std::forward<Annotations>(annotations)...);
    }

    /// A member read and written through methods, stored.
    template <class G, class S, class... Annotations>
    requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S> TypeBuilder&
    Property(std::string name, G getter, S setter, Annotations&&... annotations) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
        auto get = [getter](const T& self) -> V {
            return (self.*getter)();
        };
        auto set = [setter](T& self, V value) {
            (self.*setter)(std::move(value));
        };
        return Add<V>(std::move(name), get, set, true, std::forward<Annotations>(annotations)...);
    }

    /// A member read and written through callables `V(const T&)` and `void(T&, V)`, stored.
    template <class V, class... Annotations>
    TypeBuilder& Accessor(std::string name, std::function<V(const T&)> get, std::function<void(T&, V)> set,
                          Annotations&&... annotations) {
        return Add<V>(std::move(name), std::move(get), std::move(set), true,
                      std::forward<Annotations>(annotations)...);
    }

    /// A read-only member (reflection only, never stored).
    template <class G, class... Annotations>
    requires std::is_member_function_pointer_v<G> TypeBuilder& ReadOnly(std::string name, G getter,
                                                                        Annotations&&... annotations) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
        auto get = [getter](const T& self) -> V {
            return (self.*getter)();
        };
        Add<V>(std::move(name), get, {}, false, std::forward<Annotations>(annotations)...);
        return *this;
    }

    /// Marks the last member as not stored: not loaded, saved or copied (reflection only; copies
    /// start from the constructor's value).
    TypeBuilder& NotStored();

    /// Attaches annotations to the last member. @throws DescriptionError for a type attached twice.
    template <class... Annotations>
    TypeBuilder& Annotate(Annotations&&... annotations) {
        BW_ASSERT(_last != nullptr, "Annotate needs a member described before it");
        (_last->AddAnnotation(
             std::make_shared<std::decay_t<Annotations>>(std::forward<Annotations>(annotations))),
         ...);
        return *this;
    }

    /// A check of a whole value of the type, run when a file is read, after its members are set and
    /// before anything uses it: for rules that involve several members ("low must not be above
    /// high"). `check(self)` returns what is wrong, or an empty string.
    TypeBuilder& Check(std::function<std::string(const T&)> check) {
        _description.AddCheck(
            [check = std::move(check)](const void* self) { return check(*static_cast<const T*>(self)); });
        return *this;
    }

    /// Attaches annotations to the type itself.
    template <class... Annotations>
    TypeBuilder& AnnotateType(Annotations&&... annotations) {
        (_description.AddAnnotation(
             std::make_shared<std::decay_t<Annotations>>(std::forward<Annotations>(annotations))),
         ...);
        return *this;
    }

    /// An action without arguments (its result, if any, comes back as std::any).
    template <class M, class... Annotations>
    requires std::is_member_function_pointer_v<M> TypeBuilder& Method(std::string name, M method,
                                                                      Annotations&&... annotations) {
        auto invoke = [method](void* self) -> std::any {
            T& object = *static_cast<T*>(self);
            if constexpr (std::is_void_v<std::invoke_result_t<M, T&>>) {
                (object.*method)();
                return {};
            } else {
                return std::any((object.*method)());
            }
        };
        auto& added = _description.AddMethod(std::make_unique<MethodDescription>(std::move(name), invoke));
        (added.AddAnnotation(
             std::make_shared<std::decay_t<Annotations>>(std::forward<Annotations>(annotations))),
         ...);
        return *this;
    }

    TypeDescription& Description() { return _description; }

private:
    template <class V, class... Extras>
    TypeBuilder& Add(std::string name, std::function<V(const T&)> get, std::function<void(T&, V)> set,
                     bool stored, Extras&&... extras) {
        auto member = std::make_unique<detail::TypedMember<T, V>>(std::move(name), std::move(get),
                                                                  std::move(set), stored);
        detail::TypedMember<T, V>& typed = *member;
        _last = &_description.AddMember(std::move(member));
        (AddExtra(typed, std::forward<Extras>(extras)), ...);
        return *this;
    }

    // A value rule goes to the member's reading, anything else is an annotation.
    template <class V, class Extra>
    void AddExtra(detail::TypedMember<T, V>& member, Extra&& extra) {
        if constexpr (std::is_base_of_v<ValueRule, std::decay_t<Extra>>) {
            member.AddRule(std::forward<Extra>(extra));
        } else {
            Annotate(std::forward<Extra>(extra));
        }
    }

    TypeDescription& _description;
    MemberDescription* _last = nullptr;
};

namespace detail {

template <class T, class Base>
bool RegisterType(const char* name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>,
                  "BW_DESCRIBE: Base must be a base of Type");
    TypeDescription::Setup setup{name, typeid(T), typeid(Base), TypeKind::Record, nullptr, {}, {}};
    if constexpr (!std::is_void_v<Base>) {
        setup.toBase = [](void* self) -> void* {
            return static_cast<Base*>(static_cast<T*>(self));
        };
    }
    constexpr bool creatable = !std::is_abstract_v<T> && std::is_default_constructible_v<T>;
    if constexpr (std::is_base_of_v<Object, T>) {
        setup.kind = std::is_base_of_v<Component, T>   ? TypeKind::Component
                     : std::is_base_of_v<DataAsset, T> ? TypeKind::DataAsset
                     : std::is_base_of_v<Asset, T>     ? TypeKind::Asset
                                                       : TypeKind::Object;
        if constexpr (creatable) {
            setup.createObject = [] {
                return std::unique_ptr<Object>(new T());
            };
            if constexpr (std::is_base_of_v<Component, T>) {
                setup.toComponent = [](Object* made) -> Component* {
                    return static_cast<T*>(made);
                };
            }
        }
    } else if constexpr (creatable) {
        setup.createRecord = [] {
            return std::shared_ptr<void>(std::make_shared<T>());
        };
    }
    TypeDescription& description =
        TypeRegistry::Register(std::make_unique<TypeDescription>(std::move(setup)));
    TypeBuilder<T> builder(description);
    describe(builder);
    return true;
}

} // namespace detail

template <class T>
TypeBuilder<T>& TypeBuilder<T>::NotStored() {
    BW_ASSERT(_last != nullptr, "NotStored needs a member described before it");
    _last->SetStored(false);
    return *this;
}

} // namespace Engine

#define BW_DESCRIBE_CAT2(a, b) a##b
#define BW_DESCRIBE_CAT(a, b) BW_DESCRIBE_CAT2(a, b)

/// Describes `Type` (derived from `Base`, or `void` for a record without a described base) under
/// the name `name`, in a .cpp file, followed by a block that receives the builder as `d`:
///
///     BW_DESCRIBE_NAMED(StageSetting::StageSettingItem, void, "StageSettingItem") {
///         d.Field("stageController", &StageSetting::StageSettingItem::stageController)
///          .Field("tntLimit", &StageSetting::StageSettingItem::tntLimit);
///     }
///
/// Put it in the .cpp that defines the type's other functions. One description per line of a file.
#define BW_DESCRIBE_NAMED(Type, Base, name)                                                                  \
    static void BW_DESCRIBE_CAT(bwDescribe_, __LINE__)(::Engine::TypeBuilder<Type> & d);                     \
    [[maybe_unused]] static const bool BW_DESCRIBE_CAT(bwDescribed_, __LINE__) =                             \
        ::Engine::detail::RegisterType<Type, Base>(name, &BW_DESCRIBE_CAT(bwDescribe_, __LINE__));           \
    static void BW_DESCRIBE_CAT(bwDescribe_, __LINE__)([[maybe_unused]] ::Engine::TypeBuilder<Type> & d)

/// `BW_DESCRIBE_NAMED` with the type's own spelling as its name: `BW_DESCRIBE(BoxShape,
/// Engine::Component)`.
#define BW_DESCRIBE(Type, Base) BW_DESCRIBE_NAMED(Type, Base, #Type)

#pragma once

#include "data/data_errors.hpp"
#include "data/detail/type_name.hpp"
#include "data/i_queryable_data.hpp"
#include "engine/core/assert.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"

#include <cstddef>
#include <memory>
#include <type_traits>

class QueryableDataRef;

/// What a lookup for records of type `T` gives back, by the way such records are held:
/// - `T` derived from `Engine::Object` (data assets such as `QueryableData`, `DataGroup`):
///   `Engine::Ref<T>`, which tests absent once the asset is destroyed;
/// - `T` = `IQueryableData`: a `QueryableDataRef`, which holds either kind;
/// - any other record type (`StageSetting::StageSettingItem`, value records): `std::shared_ptr<T>`,
///   sharing the table's entry or owning a fresh copy, as the table's enumeration yields it.
template <class T>
using QueryResult = std::conditional_t<
    std::is_base_of_v<Engine::Object, T>, Engine::Ref<T>,
    std::conditional_t<std::is_same_v<T, IQueryableData>, QueryableDataRef, std::shared_ptr<T>>>;

/// One record of a sequence of `IQueryableData`, as an enumeration yields it: absent (a null
/// entry), a record held by `std::shared_ptr` (shared with its table, or a copy the enumeration
/// made), or a data asset held by `Engine::Ref` (absent again once the asset is destroyed).
///
/// Cheap to copy (a shared pointer or a Ref). Main thread only, like `Engine::Ref`.
class QueryableDataRef {
public:
    /// An absent record.
    QueryableDataRef() = default;
    QueryableDataRef(std::nullptr_t) {}

    /// A record held by shared pointer; an empty pointer gives an absent record.
    template <class R>
    requires std::is_convertible_v<R*, IQueryableData*> QueryableDataRef(std::shared_ptr<R> record)
        : _record(std::move(record)) {}

    /// A data asset; an empty or absent Ref gives an absent record.
    template <class A>
    requires std::is_base_of_v<Engine::Object, A> && std::is_convertible_v<A*, IQueryableData*>
    QueryableDataRef(const Engine::Ref<A>& asset) : _asset(asset), _assetRecord(asset.Get()) {}

    /// The record, or nullptr when it is absent. Do not keep the pointer past the current call.
    IQueryableData* Get() const { return _asset.IsAlive() ? _assetRecord : _record.get(); }
    /// True while the record exists.
    explicit operator bool() const { return Get() != nullptr; }

    /// The record. @pre it is present (checked).
    IQueryableData* operator->() const { return Checked(); }
    IQueryableData& operator*() const { return *Checked(); }

    /// True when the record is a data asset (held by Ref), even one since destroyed.
    bool IsAsset() const { return !_asset.IsEmpty(); }
    /// The shared record; empty for a data asset or an absent record.
    const std::shared_ptr<IQueryableData>& Shared() const { return _record; }
    /// The data asset; empty for a shared record.
    const Engine::Ref<Engine::Object>& Asset() const { return _asset; }

    /// The record as a `T`, in the form `QueryResult<T>`; an absent record gives an empty result.
    /// @throws InvalidCastException when the record is not a `T`, or is a data asset asked for as
    /// a record type that only `std::shared_ptr` can hold (ask for its asset type instead).
    template <class T>
    QueryResult<T> As() const {
        if constexpr (std::is_same_v<T, IQueryableData>) {
            return *this;
        } else {
            if (Get() == nullptr) {
                return {};
            }
            if constexpr (std::is_base_of_v<Engine::Object, T>) {
                T* typed = IsAsset() ? dynamic_cast<T*>(_asset.Get()) : nullptr;
                if (typed == nullptr) {
                    FailCast(typeid(T));
                }
                return Engine::Ref<T>(typed);
            } else {
                if (IsAsset()) {
                    FailCast(typeid(T), " (it is a data asset: ask for its asset type)");
                }
                std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(_record);
                if (!typed) {
                    FailCast(typeid(T));
                }
                return typed;
            }
        }
    }

private:
    IQueryableData* Checked() const {
        IQueryableData* record = Get();
        BW_ASSERT(record != nullptr, "QueryableDataRef is absent");
        return record;
    }
    [[noreturn]] void FailCast(const std::type_info& wanted, const char* why = "") const {
        const auto& found = *Get();
        throw InvalidCastException("the record found (a " + DataDetail::TypeName(typeid(found)) +
                                   ") cannot be used as " + DataDetail::TypeName(wanted) + why);
    }

    std::shared_ptr<IQueryableData> _record;
    Engine::Ref<Engine::Object> _asset;
    IQueryableData* _assetRecord = nullptr;
};

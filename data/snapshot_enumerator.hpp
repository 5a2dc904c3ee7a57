#pragma once

#include "data/data_errors.hpp"
#include "data/i_queryable_data_enumerator.hpp"
#include "engine/core/ref.hpp"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

/// The enumeration of a table that holds its records in a `std::vector<Element>` member:
/// - on the first advance it takes a copy of the array the table holds at that moment (O(n) copies
///   of `Element`), so a later replacement of the table's array does not change this walk;
/// - each advance yields the next element through `yield`, in index order, absent ones included;
/// - `Reset` fails with `NotSupportedException`.
///
/// `yield` decides whether the table's records are shared or copied: `YieldShared` for elements
/// held by `std::shared_ptr` (the stage list), `YieldCopy` for value records (the object-type table:
/// each advance makes a fresh copy), `YieldAsset` for `Engine::Ref`s to data assets (data groups).
/// A table makes its walks like this:
///
///     std::unique_ptr<IQueryableDataEnumerator> StageSetting::GetEnumerator() const {
///         return MakeSnapshotEnumerator<StageSetting>(
///             this, [](const StageSetting& self) -> const auto& { return self.data; },
///             &YieldShared<StageSettingItem>);
///     }
///
/// The walk holds the table by `Engine::Ref`, so a table destroyed before the first advance is
/// caught (`MissingReferenceException`) rather than read after it is gone. Main thread only.
template <class Owner, class Element>
class SnapshotEnumerator final : public IQueryableDataEnumerator {
public:
    using Take = const std::vector<Element>& (*)(const Owner& table);
    using Yield = QueryableDataRef (*)(const Element& element);

    SnapshotEnumerator(Engine::Ref<const Owner> table, Take take, Yield yield)
        : _table(std::move(table)), _take(take), _yield(yield) {}

    bool MoveNext() override {
        if (!_started) {
            if (!_table) {
                throw MissingReferenceException("the table was destroyed before its enumeration began");
            }
            _snapshot = _take(*_table);
            _started = true;
        }
        if (_next >= _snapshot.size()) {
            _current = nullptr;
            _finished = true;
            return false;
        }
        _current = _yield(_snapshot[_next++]);
        return true;
    }

    const QueryableDataRef& Current() const override {
        if (!_started || _finished) {
            throw InvalidOperationException(_started
                                                ? "the enumeration has ended"
                                                : "the enumeration has not started: call MoveNext first");
        }
        return _current;
    }

    void Reset() override {
        throw NotSupportedException("restarting the enumeration of a table is not supported");
    }

private:
    Engine::Ref<const Owner> _table;
    Take _take;
    Yield _yield;
    std::vector<Element> _snapshot;
    std::size_t _next = 0;
    QueryableDataRef _current;
    bool _started = false;
    bool _finished = false;
};

/// A walk over `table`'s array as returned by `take`; see `SnapshotEnumerator`.
template <class Owner, class Element>
std::unique_ptr<IQueryableDataEnumerator>
MakeSnapshotEnumerator(const Owner* table,
                       std::type_identity_t<const std::vector<Element>& (*)(const Owner&)> take,
                       QueryableDataRef (*yield)(const Element&)) {
    return std::make_unique<SnapshotEnumerator<Owner, Element>>(Engine::Ref<const Owner>(table), take, yield);
}

/// Yields the shared record itself (an empty pointer is an absent record).
template <class R>
QueryableDataRef YieldShared(const std::shared_ptr<R>& element) {
    return QueryableDataRef(element);
}

/// Yields a fresh copy of a value record, so changing it leaves the table unchanged.
template <class R>
QueryableDataRef YieldCopy(const R& element) {
    return QueryableDataRef(std::make_shared<R>(element));
}

/// Yields the data asset (an empty or destroyed Ref is an absent record).
template <class A>
QueryableDataRef YieldAsset(const Engine::Ref<A>& element) {
    return QueryableDataRef(element);
}

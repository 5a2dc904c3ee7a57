#pragma once

#include "data/i_queryable_data_enumerator.hpp"

#include <cstddef>
#include <iterator>
#include <memory>

/// A sequence of `IQueryableData`: the data groups and both settings tables. Lookups by
/// identifier (`QueryableDataExtensions`) walk it; range-for works too:
///
///     for (const QueryableDataRef& record : table) { if (record) { ... record->GetID() ... } }
///
/// Each `GetEnumerator` (and each `begin`) is a new, independent walk.
class IQueryableDataSequence {
public:
    virtual ~IQueryableDataSequence() = default;

    /// A new walk over the records. Cost: see the implementing table (the game's tables take a
    /// copy of their array, O(n), on the first advance).
    virtual std::unique_ptr<IQueryableDataEnumerator> GetEnumerator() const = 0;

    /// An input iterator over one walk; copies share the walk.
    class Iterator {
    public:
        using iterator_concept = std::input_iterator_tag;
        using value_type = QueryableDataRef;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(std::shared_ptr<IQueryableDataEnumerator> walk) : _walk(std::move(walk)) {
            Advance();
        }
        const QueryableDataRef& operator*() const { return _walk->Current(); }
        const QueryableDataRef* operator->() const { return &_walk->Current(); }
        Iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(std::default_sentinel_t) const { return !_walk; }

    private:
        void Advance() {
            if (_walk && !_walk->MoveNext()) {
                _walk.reset();
            }
        }
        std::shared_ptr<IQueryableDataEnumerator> _walk;
    };

    /// Starts a walk (its first advance happens here).
    Iterator begin() const { return Iterator(GetEnumerator()); }
    std::default_sentinel_t end() const { return {}; }

protected:
    IQueryableDataSequence() = default;
    IQueryableDataSequence(const IQueryableDataSequence&) = default;
    IQueryableDataSequence& operator=(const IQueryableDataSequence&) = default;
};

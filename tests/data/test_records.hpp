#pragma once

#include "data/i_queryable_data_sequence.hpp"
#include "data/queryable_data.hpp"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

/// A data asset whose identifier is whatever the test sets, null included. Described as
/// "NamedTestRecord" with one member "id" (a string), so files can hold it too.
class NamedTestRecord : public QueryableData {
public:
    NamedTestRecord() = default;
    explicit NamedTestRecord(std::optional<std::string> id) : id(std::move(id)) {}
    std::optional<std::string> GetID() const override { return id; }

    std::optional<std::string> id;
};

/// A value record that cannot name itself: reading its identifier throws.
struct UnnamedTestRecord : IQueryableData {
    std::optional<std::string> GetID() const override { throw std::runtime_error("no identifier"); }
};

/// A sequence of shared records over a plain vector that counts how many of its walks were closed,
/// to show that lookups close their walk on every path.
class CountingSequence : public IQueryableDataSequence {
public:
    explicit CountingSequence(std::vector<QueryableDataRef> records) : _records(std::move(records)) {}

    std::unique_ptr<IQueryableDataEnumerator> GetEnumerator() const override {
        ++_opened;
        return std::make_unique<Walk>(*this);
    }
    int Opened() const { return _opened; }
    int Closed() const { return _closed; }

private:
    class Walk : public IQueryableDataEnumerator {
    public:
        explicit Walk(const CountingSequence& owner) : _owner(owner) {}
        ~Walk() override { ++_owner._closed; }
        bool MoveNext() override { return ++_next <= _owner._records.size(); }
        const QueryableDataRef& Current() const override { return _owner._records.at(_next - 1); }
        void Reset() override { _next = 0; }

    private:
        const CountingSequence& _owner;
        std::size_t _next = 0;
    };

    std::vector<QueryableDataRef> _records;
    mutable int _opened = 0;
    mutable int _closed = 0;
};

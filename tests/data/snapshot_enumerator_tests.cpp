/*
 * Checks the walk that a snapshot enumerator makes over a table of shared records.
 * `SharedRecordTable` hands its vector to `MakeSnapshotEnumerator`, and the tests go through it by
 * range-for, by lookup and by calling `MoveNext` and `Current` directly. The walk must yield the
 * table's own objects, keep them alive by itself and be shared by copied iterators.
 */
#include "data/data_errors.hpp"
#include "data/queryable_data_extensions.hpp"
#include "data/snapshot_enumerator.hpp"
#include "engine/core/data_asset.hpp"

#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checked at compile time: the iterator is promised to be single-pass only, and its end is the
// default sentinel.
static_assert(std::input_iterator<IQueryableDataSequence::Iterator>);
static_assert(std::sentinel_for<std::default_sentinel_t, IQueryableDataSequence::Iterator>);

struct SharedTestRecord : IQueryableData {
    explicit SharedTestRecord(std::string id) : id(std::move(id)) {}
    std::optional<std::string> GetID() const override { return id; }
    std::string id;
};

/// A table of shared records, made the way the stage list makes its enumeration.
class SharedRecordTable : public Engine::DataAsset, public IQueryableDataSequence {
public:
    std::vector<std::shared_ptr<SharedTestRecord>> data;

    std::unique_ptr<IQueryableDataEnumerator> GetEnumerator() const override {
        // The explicit `const auto&` return type makes the lambda refer to the table's vector;
        // without it the lambda would return a copy.
        return MakeSnapshotEnumerator<SharedRecordTable>(
            this, [](const SharedRecordTable& self) -> const auto& { return self.data; },
            &YieldShared<SharedTestRecord>);
    }
};

TEST(SnapshotEnumeratorTest, SharedRecordsAreYieldedAndFoundAsTheTablesOwnEntries) {
    SharedRecordTable table;
    table.data = {std::make_shared<SharedTestRecord>("Stage01"), nullptr,
                  std::make_shared<SharedTestRecord>("Stage02")};

    std::vector<const IQueryableData*> yielded;
    for (const QueryableDataRef& record : table) {
        yielded.push_back(record.Get());
    }
    // Comparing addresses rules out copies. The null entry is yielded as an empty reference, so
    // positions match the table's and index 2 is still "Stage02".
    EXPECT_EQ(yielded,
              (std::vector<const IQueryableData*>{table.data[0].get(), nullptr, table.data[2].get()}));
    EXPECT_EQ(QueryableDataExtensions::QueryByID<SharedTestRecord>(table, "Stage01"), table.data[0]);
    EXPECT_EQ(QueryableDataExtensions::ElementAt(table, 2).Shared(), table.data[2]);
}

TEST(SnapshotEnumeratorTest, AWalkKeepsItsRecordsAliveAfterTheTableDropsThem) {
    SharedRecordTable table;
    table.data = {std::make_shared<SharedTestRecord>("A")};
    const std::weak_ptr<SharedTestRecord> watched = table.data[0];
    const auto walk = table.GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    // Drops the table's only reference to the record, so from here on the walk alone keeps it
    // alive.
    table.data.clear();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(walk->Current()->GetID(), "A");
}

TEST(SnapshotEnumeratorTest, IteratorsOfOneWalkShareIt) {
    SharedRecordTable table;
    table.data = {std::make_shared<SharedTestRecord>("A"), std::make_shared<SharedTestRecord>("B")};
    auto it = table.begin();
    const auto copy = it;
    ++it;
    // The copy was taken at "A" but reads "B", because advancing one iterator moves the walk that
    // both share.
    EXPECT_EQ((*copy)->GetID(), "B");
    ++it;
    EXPECT_TRUE(it == table.end());
}

} // namespace

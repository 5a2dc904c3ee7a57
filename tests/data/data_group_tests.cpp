/*
 * Checks how a DataGroup is indexed, searched and walked, and how lookups treat repeated, empty,
 * destroyed and wrongly typed records. The fixture owns the records while groups only refer to
 * them, so a test can destroy a record and see its slot turn empty. The lookups in
 * QueryableDataExtensions work on a sequence and open a walk over it, which one of the last tests
 * counts with a CountingSequence. The walk tests fix when a walk takes its array and when its
 * current record may be read.
 */
#include "data/data_errors.hpp"
#include "data/data_group.hpp"
#include "data/data_group_validation.hpp"
#include "data/queryable_data_extensions.hpp"
#include "engine/core/log.hpp"
#include "tests/data/test_records.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::Ref;
using QueryableDataExtensions::QueryByID;
using QueryableDataExtensions::TryQueryByID;

/// A group whose test can replace its array, as the authoring tool would.
class ReplaceableGroup : public DataGroup {
public:
    using DataGroup::DataGroup;
    void Replace(std::vector<Ref<QueryableData>> records) { data = std::move(records); }
};

class DataGroupTest : public ::testing::Test {
protected:
    /// A record that lives as long as the test.
    Ref<QueryableData> Record(std::optional<std::string> id) {
        // Records are held by pointer, so their addresses stay the same when the vector grows and
        // earlier references remain valid.
        _records.push_back(std::make_unique<NamedTestRecord>(std::move(id)));
        return Ref<QueryableData>(_records.back().get());
    }
    /// A group of records with identifiers `ids` (nullopt makes an empty slot).
    std::unique_ptr<ReplaceableGroup> Group(std::vector<std::optional<std::string>> ids) {
        std::vector<Ref<QueryableData>> records;
        for (auto& id : ids) {
            // nullopt gives an empty slot, not a record without an identifier; a test that needs
            // the latter calls Record(std::nullopt) itself.
            records.push_back(id ? Record(id) : Ref<QueryableData>());
        }
        return std::make_unique<ReplaceableGroup>("Group", "", std::move(records));
    }
    static std::vector<std::optional<std::string>> IdsOf(const IQueryableDataSequence& sequence) {
        std::vector<std::optional<std::string>> ids;
        for (const QueryableDataRef& record : sequence) {
            // An empty slot becomes the text "<absent>", so it stays distinct from a record whose
            // identifier is null.
            ids.push_back(record ? record->GetID() : std::optional<std::string>("<absent>"));
        }
        return ids;
    }

    Engine::LogCapture log;
    std::vector<std::unique_ptr<NamedTestRecord>> _records;
};

TEST_F(DataGroupTest, AGroupAnswersItsTitleEvenWhenARecordSharesIt) {
    DataGroup group("Monsters", "", {Record("Monsters")});
    EXPECT_EQ(group.GetID(), "Monsters");
    EXPECT_EQ(group["Monsters"], group[0]) << "the lookup walks the records, not the group itself";
}

// For {"A", "B", "A"} the try form returns position 0, while QueryByID gives nothing and logs one
// error. A unique identifier in the same group, "B", is still found.
TEST_F(DataGroupTest, RepeatedIdentifiersAreFoundFirstByTryAndRefusedByQuery) {
    const auto group = Group({"A", "B", "A"});
    EXPECT_TRUE(DataGroupValidation::DataHaveRepeatId(*group));

    Ref<QueryableData> found;
    ASSERT_TRUE(TryQueryByID<QueryableData>(*group, "A", found));
    EXPECT_EQ(found, (*group)[0]);

    EXPECT_FALSE(QueryByID<QueryableData>(*group, "A"));
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error),
              std::vector<std::string>{std::string(QueryableDataExtensions::queryByIdErrorLine)});
    // Without this the error logged above would fail the check for an empty log below.
    log.Clear();

    EXPECT_EQ(QueryByID<QueryableData>(*group, "B"), (*group)[1]);
    EXPECT_EQ((*group)["B"], (*group)[1]);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DataGroupTest, AnEmptySlotIsReportedSkippedByLookupsAndReadAsNone) {
    const auto group = Group({"A", std::nullopt, "C"});
    EXPECT_TRUE(DataGroupValidation::DataHaveNull(*group));
    EXPECT_FALSE(DataGroupValidation::DataHaveRepeatId(*group));
    EXPECT_EQ((*group)["C"], (*group)[2]);
    Ref<QueryableData> found;
    EXPECT_TRUE(TryQueryByID<QueryableData>(*group, "C", found));
    EXPECT_FALSE((*group)[1]);
    EXPECT_TRUE((*group)[1].IsEmpty());
    EXPECT_EQ(IdsOf(*group), (std::vector<std::optional<std::string>>{"A", "<absent>", "C"}));
}

TEST_F(DataGroupTest, ADestroyedRecordCountsAsAnEmptySlot) {
    const auto group = Group({"A", "B"});
    // Destroys "B", the last record made, while the group still refers to it.
    _records.back().reset();
    EXPECT_TRUE(DataGroupValidation::DataHaveNull(*group));
    EXPECT_FALSE((*group)[1]);
    EXPECT_FALSE((*group)["B"]);
    EXPECT_EQ(IdsOf(*group), (std::vector<std::optional<std::string>>{"A", "<absent>"}));
}

TEST_F(DataGroupTest, AnEmptyGroupPassesBothChecksMissesEveryLookupAndHasNoPositionZero) {
    DataGroup group;
    EXPECT_FALSE(DataGroupValidation::DataHaveRepeatId(group));
    EXPECT_FALSE(DataGroupValidation::DataHaveNull(group));
    // Starts out pointing at a live record, so the empty result shows that the miss overwrote it.
    Ref<QueryableData> found = Record("stale");
    EXPECT_FALSE(TryQueryByID<QueryableData>(group, "A", found));
    EXPECT_TRUE(found.IsEmpty()) << "a miss clears the result";
    EXPECT_FALSE(group["A"]);
    EXPECT_THROW(group[0], IndexOutOfRangeException);
    EXPECT_TRUE(IdsOf(group).empty());
}

TEST_F(DataGroupTest, PositionsOutsideTheGroupFailWithOutOfRange) {
    const auto group = Group({"A", "B"});
    // With two records the valid positions are 0 and 1; 2 is the first one past the end.
    for (int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_THROW((*group)[index], IndexOutOfRangeException);
        EXPECT_THROW(QueryableDataExtensions::ElementAt(*group, index), IndexOutOfRangeException);
    }
}

TEST_F(DataGroupTest, IdentifiersMatchExactlyAndNullMatchesOnlyNull) {
    const auto upper = Group({"A"});
    const Ref<QueryableData> nullId = Record(std::nullopt);
    DataGroup mixed("Mixed", "", {Record(""), nullId});
    struct Case {
        const IQueryableDataSequence& group;
        std::optional<std::string> id;
        bool found;
    };
    // A difference in case, a trailing space, empty text and null each prevent a match with "A".
    // In `mixed`, "" and null each match a record of their own.
    const Case cases[] = {
        {*upper, "A", true}, {*upper, "a", false},          {*upper, "A ", false},
        {*upper, "", false}, {*upper, std::nullopt, false}, {mixed, std::nullopt, true},
        {mixed, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.value_or("<null>"));
        Ref<QueryableData> found;
        EXPECT_EQ(TryQueryByID<QueryableData>(c.group, c.id, found), c.found);
        EXPECT_EQ(static_cast<bool>(QueryByID<QueryableData>(c.group, c.id)), c.found);
    }
    // nullptr asks for the null identifier, which belongs to the record at position 1, not to the
    // one at position 0 with its empty text.
    EXPECT_EQ(mixed[nullptr], nullId);
}

TEST_F(DataGroupTest, ARecordOfAnotherTypeIsAnInvalidCastWhereverItIsReturned) {
    const auto group = Group({"A", std::nullopt});
    Ref<DataGroup> asGroup;
    // "A" is found but is not a DataGroup, so the call throws, and the result stays empty.
    EXPECT_THROW(TryQueryByID<DataGroup>(*group, "A", asGroup), InvalidCastException);
    EXPECT_TRUE(asGroup.IsEmpty());
    EXPECT_THROW(QueryByID<DataGroup>(*group, "A"), InvalidCastException);
    EXPECT_THROW(QueryableDataExtensions::ElementAt(*group, 0).As<DataGroup>(), InvalidCastException);
    EXPECT_THROW(QueryableDataExtensions::ElementAt(*group, 0).As<UnnamedTestRecord>(), InvalidCastException)
        << "a data asset is not handed out as a shared record";
    EXPECT_FALSE(QueryableDataExtensions::ElementAt(*group, 1).As<DataGroup>())
        << "absent is not a cast failure";
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST_F(DataGroupTest, GetDataAtGivesTheRecordNoneOrAnError) {
    const auto group = Group({"A", std::nullopt});
    using QueryableDataExtensions::GetDataAt;
    // Position 0 can be read as the base or as the record's own type, but throws for an unrelated
    // one; the empty slot at 1 gives an empty result without a throw.
    EXPECT_EQ(GetDataAt<QueryableData>(*group, 0), (*group)[0]);
    EXPECT_EQ(GetDataAt<NamedTestRecord>(*group, 0)->id, "A");
    EXPECT_FALSE(GetDataAt<QueryableData>(*group, 1));
    EXPECT_THROW(GetDataAt<DataGroup>(*group, 0), InvalidCastException);
    EXPECT_THROW(GetDataAt<QueryableData>(*group, -1), IndexOutOfRangeException);
    EXPECT_THROW(GetDataAt<QueryableData>(*group, 2), IndexOutOfRangeException);
}
#pragma GCC diagnostic pop

TEST_F(DataGroupTest, LookupsAskedForAnyRecordGiveTheRecordItself) {
    const auto group = Group({"A"});
    // Asked for the interface type, the lookup returns a QueryableDataRef, which can stand for a
    // data asset or a shared record; here it must be the asset the group refers to.
    const QueryableDataRef found = QueryByID<IQueryableData>(*group, "A");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found.IsAsset());
    EXPECT_EQ(found.Asset(), Ref<Engine::Object>((*group)[0]));
}

TEST_F(DataGroupTest, AGroupCanHoldGroupsAndFindsThemByTitle) {
    DataGroup inner("Inner", "", {Record("A")});
    DataGroup outer("Outer", "", {Ref<QueryableData>(&inner)});
    EXPECT_EQ(QueryByID<DataGroup>(outer, "Inner"), Ref<DataGroup>(&inner));
    EXPECT_FALSE(outer["A"]) << "lookups do not descend into nested groups";
}

TEST_F(DataGroupTest, AWalkKeepsTheArrayItTookAtItsFirstAdvance) {
    const auto group = Group({"A", "B"});
    // Creating a walk does not yet take the array. `started` advances before the replacement and
    // so goes on to read A and B, while `untouched` advances after it and reads C.
    const auto untouched = group->GetEnumerator();
    const auto started = group->GetEnumerator();
    ASSERT_TRUE(started->MoveNext());

    group->Replace({Record("C")});

    std::vector<std::optional<std::string>> seen{started->Current()->GetID()};
    while (started->MoveNext()) {
        seen.push_back(started->Current()->GetID());
    }
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"A", "B"}));
    ASSERT_TRUE(untouched->MoveNext());
    EXPECT_EQ(untouched->Current()->GetID(), "C") << "a walk not yet begun sees the new array";
    EXPECT_FALSE(untouched->MoveNext());
    EXPECT_FALSE(untouched->MoveNext()) << "an ended walk stays ended";
}

// Current() is readable only after a MoveNext that returned true: it throws before the first
// advance and after the end. Reset throws too but does not move the walk, so "A" is still
// readable.
TEST_F(DataGroupTest, AWalkRefusesARestartAndReadsOnlyBetweenItsAdvances) {
    const auto group = Group({"A"});
    const auto walk = group->GetEnumerator();
    EXPECT_THROW(walk->Current(), InvalidOperationException);
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_THROW(walk->Reset(), NotSupportedException);
    EXPECT_EQ(walk->Current()->GetID(), "A") << "a refused restart leaves the walk where it was";
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_THROW(walk->Current(), InvalidOperationException);
}

// Making a walk does not keep the group alive, and the loss is reported at the first advance as a
// MissingReferenceException.
TEST_F(DataGroupTest, AWalkOverAGroupDestroyedBeforeItBeganFailsInsteadOfReadingIt) {
    auto group = Group({"A"});
    const auto walk = group->GetEnumerator();
    group.reset();
    EXPECT_THROW(walk->MoveNext(), MissingReferenceException);
}

// The four lookups leave in different ways: two end in std::runtime_error, one runs past the two
// entries, and one stops at position 1. Equal counts of 4 show that a walk is closed even when an
// exception ends the lookup.
TEST(QueryableDataExtensionsTest, EveryLookupClosesItsWalkOnEveryPath) {
    Engine::LogCapture log;
    const auto named = std::make_shared<UnnamedTestRecord>();
    CountingSequence records({QueryableDataRef(), QueryableDataRef(named)});
    Engine::Ref<QueryableData> found;
    EXPECT_THROW(TryQueryByID<QueryableData>(records, "A", found), std::runtime_error);
    EXPECT_THROW(QueryByID<QueryableData>(records, "A"), std::runtime_error);
    EXPECT_THROW(QueryableDataExtensions::ElementAt(records, 5), IndexOutOfRangeException);
    EXPECT_EQ(QueryableDataExtensions::ElementAt(records, 1).Shared(), named);
    EXPECT_EQ(records.Opened(), 4);
    EXPECT_EQ(records.Closed(), 4);
}

// The mirror of the data asset case: As<UnnamedTestRecord> gives back the same shared pointer,
// while a cast to the asset type QueryableData throws.
TEST(QueryableDataExtensionsTest, SharedRecordsAreHandedOutAsThemselves) {
    const auto record = std::make_shared<UnnamedTestRecord>();
    CountingSequence records({QueryableDataRef(record)});
    EXPECT_EQ(QueryableDataExtensions::ElementAt(records, 0).As<UnnamedTestRecord>(), record);
    EXPECT_THROW(QueryableDataExtensions::ElementAt(records, 0).As<QueryableData>(), InvalidCastException)
        << "a shared record is not a data asset";
}

} // namespace

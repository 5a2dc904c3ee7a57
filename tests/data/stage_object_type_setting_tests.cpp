/*
 * Checks the table that maps stage object types to their settings: querying by type, identifiers,
 * enumeration and lookup by identifier. Items are values, so whatever a query, walk or lookup
 * hands out is a copy, and changing it leaves the table as it was. A walk holds on to the array it
 * started with, even when `SetData` replaces the table's contents. The fixture owns the sprites
 * that the items refer to.
 */
#include "data/data_errors.hpp"
#include "data/queryable_data_extensions.hpp"
#include "data/stage_object_type_setting.hpp"
#include "engine/core/log.hpp"
#include "engine/core/template.hpp"
#include "engine/graphics/sprite.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Item = StageObjectTypeSetting::StageObjectTypeSettingItem;
using Type = StageObjectTypeEnum;

class StageObjectTypeSettingTest : public ::testing::Test {
protected:
    Engine::Ref<Engine::Sprite> Icon(const std::string& name) {
        // One pixel of four bytes. The fixture keeps the sprite alive for the whole test, and
        // growing the vector moves only the pointers, so Refs handed out earlier stay valid.
        _icons.push_back(std::make_unique<Engine::Sprite>(name, 1, 1, std::vector<std::uint8_t>(4, 255)));
        return Engine::Ref<Engine::Sprite>(_icons.back().get());
    }

    std::vector<std::unique_ptr<Engine::Sprite>> _icons;
};

TEST_F(StageObjectTypeSettingTest, QueryReturnsTheOneEntryForAType) {
    const auto cheese = Icon("cheese");
    const auto donut = Icon("donut");
    StageObjectTypeSetting table({Item(Type::Foods_Cheese, {}, cheese), Item(Type::Foods_Donut, {}, donut)});

    const Item found = table.Query(Type::Foods_Donut);
    EXPECT_EQ(found.type, Type::Foods_Donut);
    EXPECT_EQ(found.icon, donut);
    // 19 is the number of `Foods_Cheese`, so a value made from a number finds the same entry as
    // the named one.
    EXPECT_EQ(table.Query(static_cast<Type>(19)).icon, cheese);
}

TEST_F(StageObjectTypeSettingTest, QueryFailsForATypeWithoutAnEntryOrWithTwo) {
    struct Case {
        const char* name;
        std::vector<Item> data;
        Type asked;
    };
    // A query needs exactly one match. No match and two matches fail alike, so a duplicate is
    // never settled by taking the first.
    const Case cases[] = {
        {"no entry", {Item(Type::Foods_Cheese, {}, {}), Item(Type::Foods_Donut, {}, {})}, Type::Animal_Pig},
        {"two entries",
         {Item(Type::Foods_Cheese, {}, {}), Item(Type::Foods_Donut, {}, {}), Item(Type::Foods_Donut, {}, {})},
         Type::Foods_Donut},
        {"empty table", {}, Type::Foods_Donut},
        {"unnamed value", {Item(Type::Foods_Donut, {}, {})}, static_cast<Type>(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StageObjectTypeSetting table(c.data);
        EXPECT_THROW(table.Query(c.asked), InvalidOperationException);
    }
}

TEST(StageObjectTypeSettingItemTest, TheIdentifierIsTheTypesNameOrItsDigits) {
    struct Case {
        int value;
        const char* id;
    };
    // Named values give their name and the rest their decimal digits, sign included: 56 is the
    // last one with a name, so 57 becomes "57" and -3 becomes "-3".
    const Case cases[] = {
        {41, "Target"},           {0, "0"},   {20, "Foods_Donut"}, {1, "Animal_ChickenBrown"},
        {56, "Grouped_Cube_Dog"}, {57, "57"}, {-3, "-3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Item(static_cast<Type>(c.value), {}, {}).GetID(), std::optional<std::string>(c.id));
    }
}

TEST_F(StageObjectTypeSettingTest, RecordsFromTheEnumerationAndFromQueryAreCopies) {
    const auto donut = Icon("donut");
    const auto other = Icon("other");
    StageObjectTypeSetting table({Item(Type::Foods_Donut, {}, donut)});

    for (const QueryableDataRef& record : table) {
        const auto item = record.As<Item>();
        ASSERT_TRUE(item);
        // Writes to the yielded copy only. The same is done below to the results of `Query` and
        // `QueryByID`, and the final checks expect the table to hold the first icon still.
        item->icon = other;
    }
    Item queried = table.Query(Type::Foods_Donut);
    queried.icon = other;
    const auto found = QueryableDataExtensions::QueryByID<Item>(table, "Foods_Donut");
    ASSERT_TRUE(found);
    found->icon = other;

    EXPECT_EQ(table.Data().at(0).icon, donut);
    EXPECT_EQ(table.Query(Type::Foods_Donut).icon, donut);
}

TEST_F(StageObjectTypeSettingTest, EachAdvanceMakesAFreshCopy) {
    StageObjectTypeSetting table({Item(Type::Target, {}, {})});
    const auto first = table.GetEnumerator();
    const auto second = table.GetEnumerator();
    ASSERT_TRUE(first->MoveNext());
    ASSERT_TRUE(second->MoveNext());
    // Both walks stand on the same entry and are still alive, so different addresses mean separate
    // objects. The next check rules out the table's own element as well.
    EXPECT_NE(first->Current().Get(), second->Current().Get());
    EXPECT_NE(first->Current().Get(), &table.Data()[0]);
}

TEST_F(StageObjectTypeSettingTest, AWalkKeepsTheArrayItTookAndRefusesARestart) {
    StageObjectTypeSetting table({Item(Type::Foods_Cheese, {}, {}), Item(Type::Foods_Donut, {}, {})});
    const auto walk = table.GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    // Replaces the data while the walk stands on its first item. The walk must still go on to
    // "Foods_Donut" from the old array, and only a walk begun afterwards sees "Target".
    table.SetData({Item(Type::Target, {}, {})});
    std::vector<std::optional<std::string>> ids{walk->Current()->GetID()};
    while (walk->MoveNext()) {
        ids.push_back(walk->Current()->GetID());
    }
    EXPECT_EQ(ids, (std::vector<std::optional<std::string>>{"Foods_Cheese", "Foods_Donut"}));
    // A walk runs once; starting over takes a new enumerator.
    EXPECT_THROW(walk->Reset(), NotSupportedException);

    std::vector<std::optional<std::string>> now;
    for (const QueryableDataRef& record : table) {
        now.push_back(record->GetID());
    }
    EXPECT_EQ(now, (std::vector<std::optional<std::string>>{"Target"}));
}

TEST_F(StageObjectTypeSettingTest, LookupsByIdentifierUseTheTypeNames) {
    StageObjectTypeSetting table({Item(Type::Foods_Cheese, {}, {}), Item(static_cast<Type>(0), {}, {})});
    Engine::LogCapture log;
    // Type 0 has no name, so it is found under its digits.
    EXPECT_EQ(QueryableDataExtensions::QueryByID<Item>(table, "0")->type, static_cast<Type>(0));
    EXPECT_FALSE(QueryableDataExtensions::QueryByID<Item>(table, "foods_cheese"));
    // One line in total after a hit and a miss. The miss comes from the lower-case name, as
    // identifiers are matched with their case.
    EXPECT_EQ(log.Lines().size(), 1u);
    // The identifier exists, but its record is not a `Sprite`, which raises an exception where an
    // unknown identifier gives an empty result.
    EXPECT_THROW(QueryableDataExtensions::QueryByID<Engine::Sprite>(table, "Foods_Cheese"),
                 InvalidCastException);
}

} // namespace

/*
 * Pins the numbers and names of the stage object enumerations, which data files refer to in either
 * form. The name functions are checked first, then the registered descriptions are compared with
 * them in both directions. A renumbered or renamed value that is checked here fails a test.
 */
#include "engine/core/enum_description.hpp"
#include "stage/stage_object_enums.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(StageObjectEnumsTest, NamesAndNumbersAreTheStoredOnes) {
    struct Case {
        StageObjectTypeEnum type;
        int value;
        const char* name;
    };
    const Case cases[] = {
        {StageObjectTypeEnum::Animal_ChickenBrown, 1, "Animal_ChickenBrown"},
        {StageObjectTypeEnum::Foods_Donut, 20, "Foods_Donut"},
        {StageObjectTypeEnum::Target, 41, "Target"},
        {StageObjectTypeEnum::Building_Car, 44, "Building_Car"},
        {StageObjectTypeEnum::Grouped_Hamburger_Hamburger, 54, "Grouped_Hamburger_Hamburger"},
        {StageObjectTypeEnum::Grouped_Cube_Dog, 56, "Grouped_Cube_Dog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.type), c.value);
        // Compares the characters; plain equality would compare the two pointers.
        EXPECT_STREQ(StageObjectTypeName(c.type), c.name);
    }
    EXPECT_EQ(static_cast<int>(StageObjectPurposeEnum::Discard), 0);
    EXPECT_EQ(static_cast<int>(StageObjectPurposeEnum::Stay), 1);
    EXPECT_EQ(static_cast<int>(StageObjectPurposeEnum::None), 2);
}

TEST(StageObjectEnumsTest, ValuesWithoutANameHaveNone) {
    // The named types run from 1 to 56, so 0 and 57 are the nearest values on either side.
    for (int value : {0, -1, 57, 1000}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(StageObjectTypeName(static_cast<StageObjectTypeEnum>(value)), nullptr);
    }
    // The purposes run from 0 to 2, which makes 3 the first value without a name.
    EXPECT_EQ(StageObjectPurposeName(static_cast<StageObjectPurposeEnum>(3)), nullptr);
    EXPECT_STREQ(StageObjectPurposeName(StageObjectPurposeEnum::Stay), "Stay");
}

TEST(StageObjectEnumsTest, TheEnumerationDescriptionsKnowEveryNameBothWays) {
    const auto* types = Engine::EnumRegistry::Find<StageObjectTypeEnum>();
    const auto* purposes = Engine::EnumRegistry::Find<StageObjectPurposeEnum>();
    ASSERT_NE(types, nullptr);
    ASSERT_NE(purposes, nullptr);
    // The size and the loop work together: 56 entries and a match for each number from 1 to 56
    // leave no room for an extra one.
    EXPECT_EQ(types->Entries().size(), 56u);
    for (int value = 1; value <= 56; ++value) {
        const std::string name = StageObjectTypeName(static_cast<StageObjectTypeEnum>(value));
        EXPECT_EQ(types->NameOf(value), name);
        EXPECT_EQ(types->ValueOf(name), value);
    }
    // Zero has no name among the types, though it is "Discard" among the purposes below.
    EXPECT_FALSE(types->NameOf(0));
    EXPECT_FALSE(types->ValueOf("target")) << "names are case-sensitive";
    EXPECT_EQ(purposes->ValueOf("None"), 2);
    EXPECT_EQ(purposes->NameOf(0), "Discard");
}

} // namespace

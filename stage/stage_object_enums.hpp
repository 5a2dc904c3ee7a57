#pragma once

// The two enumerations shared by the whole game. This header includes nothing on purpose: the
// object-type table in data/ needs them, and data/ sits below stage/, so they cannot live in
// stage_object.hpp. The values are stored in stage templates and in the object-type table: never
// renumber them. `int` is 32-bit on every target we build for (checked in data/).
//
// Their names are registered with the engine's enumeration descriptions in
// data/stage_object_enum_descriptions.cpp, so files may give them by number or by name.

/// The role of a stage object in the win and lose rules.
enum class StageObjectPurposeEnum : int {
    Discard = 0, ///< the object is to be cleared from the stage
    Stay = 1,    ///< the object must stay on the stage
    None = 2,    ///< neither
};

/// The kinds of stage object (not a flag set). The names carry 1 to 56 in declaration order; no
/// name has the value 0, so an object whose type was never set holds an unnamed 0.
enum class StageObjectTypeEnum : int {
    Animal_ChickenBrown = 1,
    Animal_CowBlW = 2,
    Animal_DogKnight = 3,
    Animal_DuckWhite = 4,
    Animal_Pig = 5,
    Animal_SheepWhite = 6,
    Building_House_01 = 7,
    Building_House_16 = 8,
    Christmas_ChristmasBall_02 = 9,
    Christmas_ChristmasBall_06 = 10,
    Christmas_ChristmasCandy_04 = 11,
    Christmas_ChristmasTree_V1_03 = 12,
    Christmas_PresentBox_Color_09 = 13,
    Christmas_PresentBox_Color_30 = 14,
    Flowers_Flower01 = 15,
    Flowers_Flower02 = 16,
    Flowers_Flower03 = 17,
    Flowers_Flower04 = 18,
    Foods_Cheese = 19,
    Foods_Donut = 20,
    Foods_Egg = 21,
    Foods_IceCream = 22,
    Foods_Maki = 23,
    Foods_Shrimp = 24,
    Foods_Tempura = 25,
    Foods_Toast = 26,
    Foods_Watermelon = 27,
    Gems_Diamond = 28,
    Gems_Heart = 29,
    Geometry_Box = 30,
    Geometry_Capsule = 31,
    Geometry_Sphere = 32,
    Hamburger_Cheese = 33,
    Hamburger_HamburgerBottom = 34,
    Hamburger_HamburgerTop = 35,
    Hamburger_Meat = 36,
    Hamburger_Tomato = 37,
    Hamburger_Veg = 38,
    Pirate_Pirate01 = 39,
    Pirate_Pirate02 = 40,
    Target = 41,
    Target_Chest = 42,
    Target_Tempura = 43,
    Building_Car = 44,
    Building_Light_01 = 45,
    Building_Trash_01 = 46,
    Grouped_Foods_Watermelon = 47,
    Test_Box = 48,
    Grouped_Test_Box = 49,
    Grouped_Building_House_01 = 50,
    Building_House_01_F1 = 51,
    Building_House_01_F2 = 52,
    Building_House_01_F3 = 53,
    Grouped_Hamburger_Hamburger = 54,
    CubeElement = 55,
    Grouped_Cube_Dog = 56,
};

/// The names of `StageObjectPurposeEnum`, indexed by value (0 to 2).
inline constexpr const char* stageObjectPurposeNames[] = {"Discard", "Stay", "None"};

/// The names of `StageObjectTypeEnum`, indexed by value; index 0 has no name (nullptr).
inline constexpr const char* stageObjectTypeNames[] = {
    nullptr,
    "Animal_ChickenBrown",
    "Animal_CowBlW",
    "Animal_DogKnight",
    "Animal_DuckWhite",
    "Animal_Pig",
    "Animal_SheepWhite",
    "Building_House_01",
    "Building_House_16",
    "Christmas_ChristmasBall_02",
    "Christmas_ChristmasBall_06",
    "Christmas_ChristmasCandy_04",
    "Christmas_ChristmasTree_V1_03",
    "Christmas_PresentBox_Color_09",
    "Christmas_PresentBox_Color_30",
    "Flowers_Flower01",
    "Flowers_Flower02",
    "Flowers_Flower03",
    "Flowers_Flower04",
    "Foods_Cheese",
    "Foods_Donut",
    "Foods_Egg",
    "Foods_IceCream",
    "Foods_Maki",
    "Foods_Shrimp",
    "Foods_Tempura",
    "Foods_Toast",
    "Foods_Watermelon",
    "Gems_Diamond",
    "Gems_Heart",
    "Geometry_Box",
    "Geometry_Capsule",
    "Geometry_Sphere",
    "Hamburger_Cheese",
    "Hamburger_HamburgerBottom",
    "Hamburger_HamburgerTop",
    "Hamburger_Meat",
    "Hamburger_Tomato",
    "Hamburger_Veg",
    "Pirate_Pirate01",
    "Pirate_Pirate02",
    "Target",
    "Target_Chest",
    "Target_Tempura",
    "Building_Car",
    "Building_Light_01",
    "Building_Trash_01",
    "Grouped_Foods_Watermelon",
    "Test_Box",
    "Grouped_Test_Box",
    "Grouped_Building_House_01",
    "Building_House_01_F1",
    "Building_House_01_F2",
    "Building_House_01_F3",
    "Grouped_Hamburger_Hamburger",
    "CubeElement",
    "Grouped_Cube_Dog",
};

/// The highest named value of `StageObjectTypeEnum`.
inline constexpr int stageObjectTypeMaxValue = 56;

static_assert(sizeof(stageObjectTypeNames) / sizeof(stageObjectTypeNames[0]) == stageObjectTypeMaxValue + 1,
              "one name per value 1 to 56, and none for 0");

/// The name of `type` exactly as the enumeration spells it, or nullptr for a value without a name
/// (0, negative or above 56: a file may hold any 32-bit number). Constant time.
constexpr const char* StageObjectTypeName(StageObjectTypeEnum type) {
    const int value = static_cast<int>(type);
    return value >= 1 && value <= stageObjectTypeMaxValue ? stageObjectTypeNames[value] : nullptr;
}

/// The name of `purpose`, or nullptr for a value without a name. Constant time.
constexpr const char* StageObjectPurposeName(StageObjectPurposeEnum purpose) {
    const int value = static_cast<int>(purpose);
    return value >= 0 && value <= 2 ? stageObjectPurposeNames[value] : nullptr;
}

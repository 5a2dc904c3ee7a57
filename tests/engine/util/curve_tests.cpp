/*
 * Checks piecewise cubic curves: evaluation, key order, refusal of bad keys, and the JSON form. A
 * table of curves, times and results drives the evaluation test, one named case per row. The JSON
 * tests call ValueTraits<Curve> directly with minimal read and write contexts, and the last test
 * loads a curve as a component's member through an asset template. A key given as four bare
 * numbers is time, value, in tangent, out tangent.
 */
#include "engine/core/assert.hpp"
#include "engine/core/asset_error.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/curve.hpp"
#include "tests/named_case.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Engine {
namespace {

struct CurveCase : BwTesting::NamedCase {
    // Between two keys the value is h00 * v0 + h10 * length * out0 + h01 * v1 + h11 * length *
    // in1. With both values 0, length 4 and out tangent 1, the middle is 0.125 * 4 * 1 = 0.5.
    Curve curve;
    // May lie outside the keys or be NaN: a time beyond either end gives that end's value, and NaN
    // gives the first key's.
    float time;
    // Flat tangents from 0 to 1 at s = 0.25 leave only h01 = 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    float expected;
};

// As a tangent it makes the segment a step that holds the left value until the next key; as a time
// it is refused.
const float inf = std::numeric_limits<float>::infinity();

// Hermite basis at s = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125.
const CurveCase curveCases[] = {
    {"no keys give 0", Curve{}, 0.3f, 0.0f},
    {"one key holds everywhere", Curve{{0.5f, 2.0f, 1.0f, 1.0f}}, -10.0f, 2.0f},
    {"before the first key clamps", Curve{{0, 1, 0, 0}, {1, 3, 0, 0}}, -1.0f, 1.0f},
    {"after the last key clamps", Curve{{0, 1, 0, 0}, {1, 3, 0, 0}}, 5.0f, 3.0f},
    {"at a key gives its value", Curve{{0, 1, 0, 0}, {1, 3, 0, 0}, {2, -1, 0, 0}}, 1.0f, 3.0f},
    {"flat tangents meet halfway", Curve{{0, 1, 0, 0}, {1, 3, 0, 0}}, 0.5f, 2.0f},
    {"flat tangents ease in", Curve{{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},
    {"matching slopes are a line", Curve::Linear(0, 1, 2, 0), 1.5f, 0.25f},
    {"the out tangent lifts the middle", Curve{{0, 0, 0, 4}, {1, 0, 0, 0}}, 0.5f, 0.5f},
    {"the in tangent lowers the middle", Curve{{0, 0, 0, 0}, {1, 0, 4, 0}}, 0.5f, -0.5f},
    {"tangents scale with the segment length", Curve{{0, 0, 0, 1}, {4, 0, 0, 0}}, 2.0f, 0.5f},
    {"the right segment is chosen", Curve{{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 20, 0, 0}}, 2.0f, 15.0f},
    {"an infinite tangent is a step", Curve{{0, 1, 0, inf}, {1, 3, 0, 0}}, 0.9f, 1.0f},
    {"keys given out of order are sorted", Curve{{1, 3, 0, 0}, {0, 1, 0, 0}}, 0.5f, 2.0f},
    {"a jump between keys at one time", Curve{{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}}, 1.0f,
     5.0f},
    {"NaN gives the first value", Curve{{0, 1, 0, 0}, {1, 3, 0, 0}}, std::numeric_limits<float>::quiet_NaN(),
     1.0f},
};

class CurveCases : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveCases, EvaluatesAsExpected) {
    const CurveCase& c = GetParam();
    // Where two keys share a time, the one given later counts at that time: the jump case gives 5,
    // not 1. Sorting therefore has to keep the given order of equal times.
    EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-6f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, CurveCases, ::testing::ValuesIn(curveCases),
                         [](const ::testing::TestParamInfo<CurveCase>& info) {
                             // Google Test does not accept spaces in a test name, so the row's
                             // text is joined into one word, which must stay unique in the table.
                             return BwTesting::UpperCamelName(info.param.name);
                         });

TEST(CurveTest, AKeyAddedLaterIsPutInTimeOrder) {
    Curve curve{{0, 0, 0, 0}, {2, 2, 0, 0}};
    curve.AddKey({1, 10, 0, 0});
    ASSERT_EQ(curve.Keys().size(), 3u);
    EXPECT_EQ(curve.Keys()[1].value, 10.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 10.0f);
}

TEST(CurveTest, NonFiniteTimesAndValuesAreRefused) {
    // Failed engine asserts throw while this lives, which lets EXPECT_THROW see them.
    ScopedThrowingAsserts asserts;
    EXPECT_THROW(Curve({{inf, 0, 0, 0}}), AssertionError);
    EXPECT_THROW(Curve({{0, std::numeric_limits<float>::quiet_NaN(), 0, 0}}), AssertionError);
    Curve curve;
    EXPECT_THROW(curve.AddKey({0, 0, std::numeric_limits<float>::quiet_NaN(), 0}), AssertionError);
}

// A read context that resolves no references: curves hold none.
class PlainReadContext final : public JsonReadContext {
public:
    PlainReadContext() : JsonReadContext("curve.json") {}
    Ref<Object> ResolveReference(std::string_view, const RefTargetType&) override { return {}; }
};

class PlainWriteContext final : public JsonWriteContext {
public:
    Json ReferenceTo(const Ref<Object>&) override { return nullptr; }
};

TEST(CurveTest, LoadsFromKeyArraysAndKeyObjects) {
    PlainReadContext context;
    Curve fromArrays;
    ValueTraits<Curve>::Read(Json::parse(R"({"keys": [[0, 1, 0, 0.5], [1, 0.25, -1, 0]]})"), fromArrays,
                             context);
    EXPECT_EQ(fromArrays, (Curve{{0, 1, 0, 0.5f}, {1, 0.25f, -1, 0}}));

    Curve fromObjects;
    ValueTraits<Curve>::Read(
        Json::parse(R"({"keys": [{"time": 0, "value": 1, "outTangent": 0.5}, {"time": 1, "value": 0.25,
                                 "inTangent": -1}]})"),
        fromObjects, context);
    // Tangents left out of a key object count as 0, while time and value are required.
    EXPECT_EQ(fromObjects, fromArrays);
}

TEST(CurveTest, WritesWhatItReadsBack) {
    const Curve curve{{0, 1, 0, 0.5f}, {0.3f, 0.7f, -2, -2}, {1, 0, 0, 0}};
    PlainWriteContext writer;
    const Json json = ValueTraits<Curve>::Write(curve, writer);
    PlainReadContext reader;
    Curve back;
    ValueTraits<Curve>::Read(json, back, reader);
    // Equality is exact, so neither direction may round 0.3f or 0.7f.
    EXPECT_EQ(back, curve);
    EXPECT_EQ(ValueTraits<Curve>::TypeName(), "Curve");
}

TEST(CurveTest, BadCurveJsonIsRefusedWithItsLocation) {
    struct Case {
        const char* json;
        const char* pointer;
    };
    for (const Case c :
         {Case{R"([[0, 1, 0, 0]])", ""}, Case{R"({"points": []})", "/points"},
          Case{R"({"keys": [[0, 1, 0]]})", "/keys/0"}, Case{R"({"keys": [[0, 1, 0, 0], 3]})", "/keys/1"},
          Case{R"({"keys": [{"time": 0}]})", "/keys/0"},
          Case{R"({"keys": [{"time": 0, "value": 1, "speed": 2}]})", "/keys/0/speed"},
          Case{R"({"keys": [["a", 1, 0, 0]]})", "/keys/0/0"}}) {
        PlainReadContext context;
        Curve curve;
        try {
            ValueTraits<Curve>::Read(Json::parse(c.json), curve, context);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const AssetError& error) {
            EXPECT_EQ(error.File(), "curve.json");
            // A wrong element is located by its index and an unknown member by its name. A missing
            // member has no place of its own, so the key that lacks it is named. An empty pointer
            // is the whole document.
            EXPECT_EQ(error.Pointer(), c.pointer) << error.what();
        }
    }
}

// A component with a curve member, as the gameplay controller's force curve is authored.
class CurveHolder : public Component {
public:
    Curve force;
};

BW_DESCRIBE(CurveHolder, Component) {
    d.Field("force", &CurveHolder::force);
}

TEST(CurveTest, IsAMemberTypeThatComponentsLoadAndCopy) {
    AssetStore store(std::filesystem::temp_directory_path());
    const auto authored = store.ParseTemplate(Json::parse(R"({"name": "Controller", "components": [
        {"type": "CurveHolder", "force": {"keys": [[0, 1, 0, 0], [1, 0.2, 0, 0]]}}]})"),
                                              "controller.json");
    Scene scene;
    const CurveHolder& copy = *scene.Instantiate(*authored)->Find<CurveHolder>();
    EXPECT_EQ(copy.force, (Curve{{0, 1, 0, 0}, {1, 0.2f, 0, 0}}));
    EXPECT_FLOAT_EQ(copy.force.Evaluate(0.5f), 0.6f);

    try {
        store.ParseTemplate(Json::parse(R"({"name": "Controller", "components": [
            {"type": "CurveHolder", "force": {"keys": [[0, 1]]}}]})"),
                            "controller.json");
        ADD_FAILURE() << "a key of two numbers was accepted";
    } catch (const AssetError& error) {
        // The curve's own location, /keys/0, gets the place of the component and of its member in
        // front.
        EXPECT_EQ(error.Pointer(), "/components/0/force/keys/0");
    }
}

} // namespace
} // namespace Engine

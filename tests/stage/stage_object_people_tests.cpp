/*
 * Pins how a StageObject_People wanders: it takes a small random step per frame in its parent's
 * space, faces along it, turns back beyond an edge and picks a new direction when its timer runs
 * out. A person too far above its parent's ground stands still and its timer waits. The tests
 * advance time with Frames and then compare the step, the timer and the local position, using
 * ranges wherever the values are random.
 */
#include "stage/stage_object_people.hpp"
#include "stage_test_scene.hpp"
#include "tests/named_case.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

class StageObjectPeopleTest : public StageTestScene {
protected:
    /// A person without a body under a ground-level parent, at local `position`.
    StageObject_People& MakePerson(const glm::vec3& position) {
        // The offset tells local from world space: at x = 10 and y = 3 a person at local zero
        // would count as beyond the 2.5 edge and off the ground if world coordinates were used.
        auto parent = MakeObject("Island", {10.0f, 3.0f, -4.0f});
        auto person = MakeObject("Person", position, &*parent);
        return person->Add<StageObject_People>();
    }
};

TEST_F(StageObjectPeopleTest, APersonStartsWithItsWanderDefaults) {
    const StageObject_People person;
    EXPECT_FLOAT_EQ(person.velocidadMax, 0.01f);
    EXPECT_FLOAT_EQ(person.xMax, 2.5f);
    EXPECT_FLOAT_EQ(person.zMax, 2.5f);
    EXPECT_FLOAT_EQ(person.xMin, -2.5f);
    EXPECT_FLOAT_EQ(person.zMin, -2.5f);
    EXPECT_EQ(person.x, 0.0f);
    EXPECT_EQ(person.z, 0.0f);
    EXPECT_EQ(person.tiempo, 0.0f);
    EXPECT_EQ(person.angulo, 0.0f);
    EXPECT_FLOAT_EQ(person.tiempoInterval, 1.0f);
}

TEST_F(StageObjectPeopleTest, TheFirstFrameFacesTheFirstStep) {
    auto& person = MakePerson({0.0f, 0.0f, 0.0f});

    Frames(1);

    EXPECT_LE(std::abs(person.x), person.velocidadMax);
    EXPECT_LE(std::abs(person.z), person.velocidadMax);
    // Converts the step's direction to degrees and adds a quarter turn: a step along +z gives 0 +
    // 90 = 90, and one along +x gives 90 + 90 = 180.
    EXPECT_FLOAT_EQ(person.angulo, std::atan2(person.x, person.z) * 57.29579f + 90.0f);
    const glm::quat expected = glm::angleAxis(glm::radians(person.angulo), glm::vec3(0.0f, 1.0f, 0.0f));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(person.GetTransform().LocalRotation(), expected)), 1.0f, 1e-5f);
}

struct EdgeCase : BwTesting::NamedCase {
    glm::vec3 position;
    bool turns;
    // The axis whose step an edge corrects (0 = x, 2 = z) and the range that step must lie in.
    int axis;
    // Read only in cases that turn; the others leave both bounds at 0.
    float low;
    float high;
};

// Test lists show a case by its name.
class StageObjectPeopleEdges : public StageObjectPeopleTest,
                               public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(StageObjectPeopleEdges, APersonBeyondAnEdgeTurnsBackAndOnTheEdgeDoesNot) {
    const EdgeCase& c = GetParam();
    auto& person = MakePerson(c.position);

    Frames(1);

    const float step = c.axis == 0 ? person.x : person.z;
    if (c.turns) {
        EXPECT_EQ(person.tiempo, 0.0f) << "a turn resets the timer";
        EXPECT_GE(step, c.low);
        EXPECT_LE(step, c.high);
    } else {
        EXPECT_FLOAT_EQ(person.tiempo, frameTime) << "no turn: the timer only advanced";
    }
    const glm::vec3 local = person.GetTransform().LocalPosition();
    // The corrected step is applied in the same frame. From x = 3 it ends between 2.99 and 3, so a
    // turn need not bring a person back inside at once.
    EXPECT_FLOAT_EQ(local.x, c.position.x + person.x);
    EXPECT_FLOAT_EQ(local.y, c.position.y);
    EXPECT_FLOAT_EQ(local.z, c.position.z + person.z);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageObjectPeopleEdges,
    ::testing::Values(EdgeCase{"BeyondTheRightEdgeTurnsBack", {3.0f, 0.0f, 0.0f}, true, 0, -0.01f, 0.0f},
                      EdgeCase{"BeyondTheLeftEdgeTurnsBack", {-3.0f, 0.0f, 0.0f}, true, 0, 0.0f, 0.01f},
                      EdgeCase{"BeyondTheFarEdgeTurnsBack", {0.0f, 0.0f, 3.0f}, true, 2, -0.01f, 0.0f},
                      EdgeCase{"BeyondTheNearEdgeTurnsBack", {0.0f, 0.05f, -3.0f}, true, 2, 0.0f, 0.01f},
                      EdgeCase{"OnTheRightEdgeKeepsGoing", {2.5f, 0.0f, 0.0f}, false, 0, 0.0f, 0.0f},
                      EdgeCase{"OnTheLeftEdgeKeepsGoing", {-2.5f, 0.0f, 0.0f}, false, 0, 0.0f, 0.0f},
                      EdgeCase{"OnTheFarEdgeKeepsGoing", {0.0f, 0.1f, 2.5f}, false, 2, 0.0f, 0.0f},
                      EdgeCase{"OnTheNearEdgeKeepsGoing", {0.0f, 0.0f, -2.5f}, false, 2, 0.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageObjectPeopleTest, APersonOffTheGroundNeitherMovesNorTimesUntilItIsBackDown) {
    auto& person = MakePerson({0.0f, 0.2f, 0.0f});

    Frames(30);

    EXPECT_EQ(person.GetTransform().LocalPosition(), glm::vec3(0.0f, 0.2f, 0.0f));
    EXPECT_EQ(person.tiempo, 0.0f);

    // A height of 0.2 holds the person and 0.1 frees it, so the limit lies between them.
    person.GetTransform().SetLocalPosition({0.0f, 0.1f, 0.0f});
    Frames(1);

    EXPECT_FLOAT_EQ(person.tiempo, frameTime);
    EXPECT_NE(person.GetTransform().LocalPosition(), glm::vec3(0.0f, 0.1f, 0.0f));
}

TEST_F(StageObjectPeopleTest, TheTimerChangesDirectionAndDrawsTheNextInterval) {
    auto& person = MakePerson({0.0f, 0.0f, 0.0f});
    Frames(1);
    int turns = 0;
    float previous = person.tiempo;

    for (int frame = 0; frame < 600; ++frame) {
        Frames(1);
        // The timer otherwise grows frame by frame, so a drop marks a turn. Turns at an edge reset
        // it too and are counted as well.
        if (person.tiempo < previous) {
            ++turns;
            EXPECT_GE(person.tiempoInterval, 0.8f);
            EXPECT_LE(person.tiempoInterval, 1.2f);
        }
        previous = person.tiempo;
        const glm::vec3 local = person.GetTransform().LocalPosition();
        // Leaves room for two full steps past the edge, 2.5 + 0.02 = 2.52, because a person turns
        // after it has crossed.
        EXPECT_LE(std::abs(local.x), 2.5f + 2 * person.velocidadMax);
        EXPECT_LE(std::abs(local.z), 2.5f + 2 * person.velocidadMax);
    }

    // Ten seconds at intervals of 0.8 to 1.2 s.
    EXPECT_GE(turns, 7);
    // 10 / 1.2 is about 8.3 and 10 / 0.8 is 12.5. The bounds 7 and 13 add some room for whole
    // frames and edge turns.
    EXPECT_LE(turns, 13);
}

} // namespace

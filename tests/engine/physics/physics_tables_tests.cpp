/*
 * Checks that handles stay tied to their records while the dense storage behind them is reordered,
 * first on a bare table of strings and then through the bodies of a physics world. The table tests
 * insert, remove or sort, then look records up by handle and compare the whole record order. The
 * world tests cause removals by disabling a body or destroying its object, and judge the result by
 * body counts, positions and velocities.
 */
#include "engine/physics/detail/handle_table.hpp"
#include "tests/engine/physics/physics_test_scene.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Engine::Testing {
namespace {

// Declared but not defined: the tag only makes this table's handles a type of their own, and an
// incomplete type is enough for that.
struct NoteTag;
using NoteTable = detail::HandleTable<std::string, NoteTag>;
using NoteHandle = PhysicsHandle<NoteTag>;

std::vector<std::string> Names(const NoteTable& table) {
    return table.Records();
}

TEST(HandleTableTest, RemovalMovesTheLastRecordIntoTheGapAndEveryOtherHandleStillFindsItsRecord) {
    NoteTable table;
    const NoteHandle a = table.Insert("a");
    const NoteHandle b = table.Insert("b");
    const NoteHandle c = table.Insert("c");
    const NoteHandle d = table.Insert("d");

    // The last record fills the gap, so a, b, c, d becomes a, d, c: d moves from index 3 to 1
    // while c stays at 2.
    EXPECT_EQ(table.Remove(b), "b");

    EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "d", "c"}));
    EXPECT_EQ(*table.Find(a), "a");
    EXPECT_EQ(*table.Find(c), "c");
    EXPECT_EQ(*table.Find(d), "d");
    EXPECT_EQ(table.IndexOf(d), 1u);
}

TEST(HandleTableTest, AStaleHandleFindsNothingEvenWhenItsSlotHoldsANewRecord) {
    NoteTable table;
    const NoteHandle old = table.Insert("old");
    table.Remove(old);
    const NoteHandle reused = table.Insert("new");

    ASSERT_EQ(reused.slot, old.slot) << "the freed slot is taken again";
    // Both handles name the same slot, so the generation is what tells the old one from the new
    // one.
    EXPECT_NE(reused.generation, old.generation);
    EXPECT_EQ(table.Find(old), nullptr);
    EXPECT_FALSE(table.Contains(old));
    EXPECT_EQ(*table.Find(reused), "new");
    EXPECT_EQ(table.Find(NoteHandle{}), nullptr) << "an unset handle refers to nothing";
    EXPECT_EQ(table.Find(NoteHandle{7, 0}), nullptr) << "nor does a slot the table never had";
}

TEST(HandleTableTest, RemovingAStaleHandleFailsAnAssertInsteadOfRemovingAnotherRecord) {
    ScopedThrowingAsserts asserts;
    NoteTable table;
    const NoteHandle old = table.Insert("old");
    table.Remove(old);
    table.Insert("new");
    EXPECT_THROW(table.Remove(old), AssertionError);
    // The refused removal must also leave the table as it was, with the record that now holds the
    // slot still there.
    EXPECT_EQ(Names(table), std::vector<std::string>{"new"});
}

TEST(HandleTableTest, AStableSortKeepsEqualRecordsInOrderAndHandlesFollowTheirRecords) {
    NoteTable table;
    const NoteHandle b2 = table.Insert("b2");
    const NoteHandle a1 = table.Insert("a1");
    const NoteHandle b1 = table.Insert("b1");
    const NoteHandle a2 = table.Insert("a2");

    // Compares only the first letter, so b2 and b1 count as equal. A stable sort keeps b2 first
    // because it was inserted first; ordering by the whole string would give b1, b2.
    table.StableSort([](const std::string& x, const std::string& y) { return x[0] < y[0]; });

    EXPECT_EQ(Names(table), (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
    for (const NoteHandle handle : {a1, a2, b1, b2}) {
        EXPECT_EQ(table.HandleAt(table.IndexOf(handle)), handle);
    }
    EXPECT_EQ(*table.Find(b1), "b1");
}

using PhysicsTablesTest = PhysicsScene;

TEST_F(PhysicsTablesTest, ABodyThatLeftAndCameBackHasANewEntryAndTheOldOneIsStale) {
    Ref<SceneObject> box = AddBox("Box", {0.0f, 5.0f, 0.0f});
    RigidBody& body = BodyOf(box);
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    const BodyHandle first = body.Entry();
    ASSERT_TRUE(physics.Contains(first));

    body.SetEnabled(false);
    EXPECT_FALSE(body.Entry().IsSet());
    EXPECT_FALSE(physics.Contains(first));
    body.SetEnabled(true);

    EXPECT_TRUE(physics.Contains(body.Entry()));
    EXPECT_NE(body.Entry(), first);
    EXPECT_FALSE(physics.Contains(first));
    EXPECT_EQ(physics.BodyVelocity(first), glm::vec3(0.0f))
        << "a stale handle reads as a body outside the world";
    // Neither call may reach the live body. No step runs in this test, so the velocity checked
    // below can differ from (1, 0, 0) only if the stale handle got through.
    physics.SetBodyVelocity(first, {9.0f, 9.0f, 9.0f});
    physics.RemoveBody(first);
    EXPECT_EQ(physics.BodyCount(), 1u) << "calls with a stale handle change nothing";
    EXPECT_EQ(body.Velocity(), glm::vec3(1.0f, 0.0f, 0.0f)) << "the body kept its velocity through leaving";
}

TEST_F(PhysicsTablesTest, BodiesLeftInTheWorldAfterRemovalsGoOnFollowingTheirOwnObjects) {
    AddGround();
    std::vector<Ref<SceneObject>> boxes;
    // Centres 3 apart leave gaps of 2 between unit boxes, so they fall without touching and each x
    // stays at 3 times its index. A body mixed up with another object would show as a wrong x.
    for (int i = 0; i < 6; ++i) {
        boxes.push_back(AddBox("Box" + std::to_string(i), {static_cast<float>(i) * 3.0f, 2.0f, 0.0f}));
    }
    RunSeconds(0.1f);
    scene.Destroy(*boxes[0]);
    scene.Destroy(*boxes[2]);
    RunSeconds(3.0f);

    EXPECT_EQ(physics.BodyCount(), 4u);
    for (const int i : {1, 3, 4, 5}) {
        const glm::vec3 position = boxes[static_cast<std::size_t>(i)]->GetTransform().Position();
        EXPECT_NEAR(position.x, static_cast<float>(i) * 3.0f, 1e-3f) << "box " << i;
        EXPECT_NEAR(position.y, 0.5f, 0.02f) << "box " << i << " landed";
    }
}

TEST_F(PhysicsTablesTest, ABodyInsideABodyIsStillWrittenAfterItsParentWhenARemovalReordersTheTable) {
    // The child body is the last entry; removing the first moves it to the front, ahead of its parent.
    Ref<SceneObject> first = AddBox("First", {10.0f, 5.0f, 0.0f});
    Ref<SceneObject> parent = AddBox("Parent", {0.0f, 5.0f, 0.0f});
    Ref<SceneObject> child = AddBox("Child", {0.0f, 7.0f, 0.0f}, parent.Get());
    physics.Step();
    scene.Destroy(*first);
    physics.Step();

    // Both fall freely from rest: after the same steps each has fallen the same distance.
    const float parentFall = 5.0f - parent->GetTransform().Position().y;
    const float childFall = 7.0f - child->GetTransform().Position().y;
    EXPECT_GT(parentFall, 0.0f);
    // Writing the child first would let the parent's later move carry it down a second time, and
    // its fall would then exceed the parent's.
    EXPECT_NEAR(childFall, parentFall, 1e-4f);
}

} // namespace
} // namespace Engine::Testing

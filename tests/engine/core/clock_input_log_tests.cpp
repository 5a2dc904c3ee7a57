/*
 * Checks how a scene's clock and pointer input change with each tick, and how log lines and failed
 * asserts reach their receivers. The scene tests set up a script or source first, then tick; the
 * first tick is frame 1, and the clock's frame number picks the input state. Other tests call the
 * clock or a script directly, without a scene. Assert handlers and log sinks outlive a single
 * call, so tests that change them do so for a scope or put the old one back.
 */
#include "engine/core/assert.hpp"
#include "engine/core/frame_clock.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "tests/named_case.hpp"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Engine::LogLevel;

TEST(FrameClockTest, CountsFramesAndScalesTheDelta) {
    Engine::Scene scene;
    const auto& clock = scene.Clock();
    EXPECT_EQ(clock.FrameCount(), 0) << "frame 0 is before the first tick";
    scene.Tick(0.02f);
    EXPECT_EQ(clock.FrameCount(), 1);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.02f);
    scene.Clock().SetTimeScale(0.5f);
    scene.Tick(0.02f);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.01f);
    EXPECT_FLOAT_EQ(clock.RealDeltaTime(), 0.02f);
    // Zero is an accepted scale: it freezes scaled time while real time runs on. Scaled time sums
    // to 0.02 + 0.01 + 0 = 0.03, real time to 3 * 0.02 = 0.06.
    scene.Clock().SetTimeScale(0.0f);
    scene.Tick(0.02f);
    EXPECT_EQ(clock.DeltaTime(), 0.0f);
    EXPECT_NEAR(clock.Time(), 0.03, 1e-6);
    EXPECT_NEAR(clock.RealTime(), 0.06, 1e-6);
}

TEST(FrameClockTest, RefusesNegativeTimes) {
    // Turns a failed assert into an exception for this scope; under the default handler the first
    // refusal would abort the whole test program.
    Engine::ScopedThrowingAsserts throwing;
    Engine::FrameClock clock;
    EXPECT_THROW(clock.SetTimeScale(-1.0f), Engine::AssertionError);
    EXPECT_THROW(clock.Advance(-0.1f), Engine::AssertionError);
}

TEST(InputTest, AScriptedSourceGivesTheStateOfEachFrame) {
    Engine::Scene scene;
    auto* script = scene.GetInput().Scripted();
    ASSERT_NE(script, nullptr);
    // Starts at frame 2 and lasts 2 frames: pressed in 2, held in 2 and 3, released in 4. The rows
    // below are frames 1 to 5 in that order.
    script->Tap(2, {100, 200}, 2);
    struct Expectation {
        bool held, pressed, released;
    };
    const Expectation frames[] = {{false, false, false},
                                  {true, true, false},
                                  {true, false, false},
                                  {false, false, true},
                                  {false, false, false}};
    for (const auto& expected : frames) {
        scene.Tick(0.016f);
        const auto& input = scene.GetInput();
        EXPECT_EQ(input.PointerHeld(), expected.held) << "frame " << scene.Clock().FrameCount();
        EXPECT_EQ(input.PointerPressed(), expected.pressed) << "frame " << scene.Clock().FrameCount();
        EXPECT_EQ(input.PointerReleased(), expected.released) << "frame " << scene.Clock().FrameCount();
    }
    // The position outlasts the release: frame 5 has no touch but still reports the tap's point.
    EXPECT_EQ(scene.GetInput().PointerPosition(), glm::vec2(100, 200));
}

/// A source that gives a fixed list of states, one per frame.
class StatesSource final : public Engine::InputSource {
public:
    explicit StatesSource(std::vector<Engine::PointerState> states) : _states(std::move(states)) {}
    // Frames count from 1, so frame 1 reads _states[0]. Frame 0 and frames past the end of the
    // list give a default state instead of reading out of bounds.
    Engine::PointerState Sample(std::int64_t frame) override {
        return frame >= 1 && frame <= static_cast<std::int64_t>(_states.size()) ? _states[frame - 1]
                                                                                : Engine::PointerState{};
    }

private:
    std::vector<Engine::PointerState> _states;
};

struct PressCase : BwTesting::NamedCase {
    // Entry 0 is what the source reports for frame 1; it pairs with entry 0 of the list below.
    std::vector<Engine::PointerState> source;
    // What the scene sees in each of those frames: held, pressed, released.
    std::vector<std::array<bool, 3>> seen;
};

// Test lists show a case by its name.
class InputPresses : public ::testing::TestWithParam<PressCase> {};

TEST_P(InputPresses, EveryPressSinceTheLastFrameCounts) {
    Engine::Scene scene;
    // Must come before the first tick, or frame 1 would be sampled from the scene's own source and
    // the rows would shift.
    scene.GetInput().SetSource(std::make_shared<StatesSource>(GetParam().source));
    for (const auto& [held, pressed, released] : GetParam().seen) {
        scene.Tick(0.016f);
        const auto& input = scene.GetInput();
        const auto frame = scene.Clock().FrameCount();
        EXPECT_EQ(input.PointerHeld(), held) << "frame " << frame;
        EXPECT_EQ(input.PointerPressed(), pressed) << "frame " << frame;
        EXPECT_EQ(input.PointerReleased(), released) << "frame " << frame;
    }
}

const glm::vec2 at{5, 6};

// Each source state is held, position, pressed, with pressed left out when false. In the first
// case, held is false but pressed is true, so the scene shows one held frame and releases in the
// next. In the second, held never drops, yet the repeated pressed flag gives a second press with
// no release between. In the third, the flag is never set, so the press comes from held going from
// false to true.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputPresses,
    ::testing::Values(PressCase{"APressReleasedBeforeTheFrameIsHeldForThatFrameOnly",
                                {{false, at, true}, {false, at}},
                                {{true, true, false}, {false, false, true}}},
                      PressCase{"AReleaseAndANewPressBetweenTwoFramesIsANewPress",
                                {{true, at, true}, {true, at, true}, {true, at}},
                                {{true, true, false}, {true, true, false}, {true, false, false}}},
                      PressCase{"ASourceThatOnlyHoldsStillGivesOnePress",
                                {{true, at}, {true, at}, {false, at}},
                                {{true, true, false}, {true, false, false}, {false, false, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputTest, AScriptedTapHeldForNoFrameIsAPressReleasedWithinItsFrame) {
    Engine::Scene scene;
    // A length of 0 still shows as held in frame 2, because the scene counts a press within a
    // frame as held for that frame.
    scene.GetInput().Scripted()->Tap(2, {7, 8}, 0);
    const bool held[] = {false, true, false, false};
    for (const bool expected : held) {
        scene.Tick(0.016f);
        EXPECT_EQ(scene.GetInput().PointerHeld(), expected) << "frame " << scene.Clock().FrameCount();
    }
    // Sampled without a scene, the script reports the raw state: pressed in frame 2 but not held.
    // Turning that into a held frame is the scene input's work.
    Engine::ScriptedInput script;
    script.Tap(2, {7, 8}, 0);
    EXPECT_EQ(script.Sample(2), (Engine::PointerState{false, {7, 8}, true}));
    EXPECT_EQ(script.Sample(3), (Engine::PointerState{false, {7, 8}, false}));
    // Adds a second tap to the same script, covering frames 5 to 7.
    script.Tap(5, {1, 1}, 3);
    EXPECT_TRUE(script.Sample(5).pressed);
    EXPECT_FALSE(script.Sample(6).pressed) << "a held tap is pressed in its first frame only";
    EXPECT_TRUE(script.Sample(6).held);
}

TEST(InputTest, SetHoldsUntilAScriptedFrameApplies) {
    Engine::ScriptedInput script;
    script.Set(true, {1, 2});
    EXPECT_TRUE(script.Sample(1).held);
    // Replaces the state only from frame 5 on: frame 4 still has the held state given by Set, and
    // frame 9 has the one from frame 5, since nothing later overrides it.
    script.SetAt(5, {false, {3, 4}});
    EXPECT_TRUE(script.Sample(4).held);
    EXPECT_EQ(script.Sample(9).position, glm::vec2(3, 4));
}

TEST(LogTest, CapturesInformationAndErrorLinesInOrder) {
    Engine::LogCapture capture;
    Engine::Log::Info("Enter Stage {0}, Stage Object * {1}", "Tower", 12);
    Engine::Log::Error("bad");
    // ASSERT rather than EXPECT, so a missing line ends the test before the indexing below.
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0], (Engine::LogLine{LogLevel::Info, "Enter Stage Tower, Stage Object * 12"}));
    EXPECT_EQ(capture.Messages(LogLevel::Error), (std::vector<std::string>{"bad"}));
}

TEST(LogTest, TheDefaultSinkWritesPrefixedLinesToStandardOutput) {
    ::testing::internal::CaptureStdout();
    // No LogCapture is alive here, so the lines go to the default sink. Standard output is
    // redirected before the first call, and errors are expected there too, not on standard error.
    Engine::Log::Info("hello");
    Engine::Log::Error("world");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[info] hello\n[error] world\n");
}

TEST(AssertTest, AReplacedHandlerReceivesTheMessage) {
    // Static so that the handler can write to it without a capture.
    static std::string seen;
    auto previous = Engine::SetAssertHandler([](const Engine::AssertInfo& info) {
        seen = std::string(info.message) + " / " + std::string(info.expression);
        // Leaves the failed assert by an exception; an int cannot be mistaken for the engine's own
        // AssertionError.
        throw 1;
    });
    EXPECT_THROW(BW_ASSERT(1 + 1 == 3, "arithmetic is broken"), int);
    // The handler is global, so the earlier one goes back for the tests that follow. EXPECT_THROW
    // catches the int, so this line is reached.
    Engine::SetAssertHandler(previous);
    EXPECT_EQ(seen, "arithmetic is broken / 1 + 1 == 3");
}

TEST(AssertTest, TheDefaultHandlerPrintsAndAborts) {
    // The statement runs in a child process, since it ends that process; the text is matched
    // against what the child writes to standard error.
    EXPECT_DEATH(BW_ASSERT(false, "Deactivate body first"), "Deactivate body first");
}

} // namespace

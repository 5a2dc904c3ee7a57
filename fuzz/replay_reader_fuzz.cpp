// Fuzzes the replay reader with a replay file's text. A replay that reads must write and read back
// the same, and its taps must schedule without overflow.
#include "engine/core/input.hpp"
#include "fuzz/folder_image.hpp"
#include "game/replay.hpp"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = Fuzz::ScratchFolder("bw-fuzz-replay.replay");
    Replay replay;
    try {
        replay = ParseReplay({reinterpret_cast<const char*>(data), size}, "fuzz.replay");
    } catch (const ReplayError&) {
        return 0;
    }
    SaveReplay(replay, file);
    const Replay again = LoadReplay(file);
    Require(again.seed == replay.seed && again.stage == replay.stage && again.stageName == replay.stageName &&
            again.fps == replay.fps && again.screenSize == replay.screenSize &&
            again.frames == replay.frames && again.taps == replay.taps && again.clicks == replay.clicks &&
            again.result == replay.result);
    Engine::ScriptedInput input;
    for (const ReplayTap& tap : replay.taps) {
        input.Tap(tap.frame, tap.position, tap.holdFrames);
    }
    for (const ReplayTap& tap : replay.taps) {
        (void)input.Sample(tap.frame + tap.holdFrames);
    }
    return 0;
}

#pragma once

#include <cstdint>

/// The longest run the game's programs play, in frames: `--frames`, a replay's length, and the
/// frame and the hold of a scripted tap stay within it (19 days at 60 frames per second), so that
/// frame arithmetic never comes near overflow.
inline constexpr std::int64_t maxRunFrames = 100'000'000;

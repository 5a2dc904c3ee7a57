/*
 * Keeps a player's progress as integers in the settings store and limits what it reads to valid
 * ranges. Nothing is cached, so a change to the stored level shows at once in `Furthest` and
 * therefore in `MayPlay`. `Reached` and `RecordStars` can raise stored progress but not lower it.
 */
#include "game/player_progress.hpp"

#include "engine/util/settings_store.hpp"

#include <algorithm>

namespace {

// In C++ the remainder takes the sign of `value`: with 5 stages, -1 leaves -1 and becomes 4, while
// 7 becomes 2. `count` must be above 0.
std::int32_t PositiveModulo(std::int32_t value, std::int32_t count) {
    const std::int32_t remainder = value % count;
    return remainder < 0 ? remainder + count : remainder;
}

} // namespace

std::string PlayerProgress::StarsKey(std::int32_t stageIndex) {
    // Widened before adding 1, because the largest 32-bit index would overflow.
    return "stars." + std::to_string(static_cast<std::int64_t>(stageIndex) + 1);
}

// A count below 1 is raised to 1, which keeps the modulo in `Level` and the clamp in `Furthest`
// valid.
PlayerProgress::PlayerProgress(Engine::SettingsStore& store, std::int32_t stageCount)
    : _store(store), _stageCount(std::max(stageCount, 1)) {}

std::int32_t PlayerProgress::Level() const {
    return PositiveModulo(_store.ReadInt(levelKey, 0), _stageCount);
}

std::int32_t PlayerProgress::Furthest() const {
    // A furthest stage beyond the list (the list got shorter, or the file was edited) is its last.
    const std::int32_t stored = std::clamp(_store.ReadInt(furthestKey, 0), 0, _stageCount - 1);
    return std::max(stored, Level());
}

bool PlayerProgress::MayPlay(std::int32_t stageIndex) const {
    return stageIndex >= 0 && stageIndex < _stageCount && stageIndex <= Furthest();
}

void PlayerProgress::Reached(std::int32_t stageIndex) {
    // A missing key is written even when the stage is no further than the level, so the furthest
    // stage survives if the level later goes back.
    if (stageIndex >= 0 && stageIndex < _stageCount &&
        (stageIndex > Furthest() || !_store.Contains(furthestKey))) {
        _store.WriteInt(furthestKey, std::max(stageIndex, Furthest()));
    }
}

std::int32_t PlayerProgress::Stars(std::int32_t stageIndex) const {
    return std::clamp(_store.ReadInt(StarsKey(stageIndex), 0), 0, 3);
}

bool PlayerProgress::RecordStars(std::int32_t stageIndex, std::int32_t stars) {
    stars = std::clamp(stars, 0, 3);
    if (stageIndex < 0 || stageIndex >= _stageCount || stars <= Stars(stageIndex)) {
        return false;
    }
    _store.WriteInt(StarsKey(stageIndex), stars);
    return true;
}

bool PlayerProgress::TutorialShown() const {
    return _store.ReadInt(tutorialKey, 0) != 0;
}

void PlayerProgress::MarkTutorialShown() {
    _store.WriteInt(tutorialKey, 1);
}

bool PlayerProgress::SoundOn() const {
    return _store.ReadInt(soundKey, 1) != 0;
}

void PlayerProgress::SetSoundOn(bool on) {
    _store.WriteInt(soundKey, on ? 1 : 0);
}

std::int32_t PlayerProgress::StarsFor(bool won, std::int32_t chargesLeft, float timeLeft, float timeAllowed) {
    if (!won) {
        return 0;
    }
    if (chargesLeft < 1) {
        return 1;
    }
    // With 60 seconds allowed, 30 left earn 3 stars and 29 earn 2.
    return timeLeft >= 0.5f * timeAllowed ? 3 : 2;
}

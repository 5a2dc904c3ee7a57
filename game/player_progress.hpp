#pragma once

#include <cstdint>
#include <string>

namespace Engine {
class SettingsStore;
}

/// What the device remembers of a player beside the stage to play ("level", which the level flow
/// keeps): the furthest stage reached, the best stars of every stage, whether the first stage's
/// tutorial was shown, and the sound switch. All of it lives in the settings store, as integers
/// beside "level":
///
///     {"level": 4, "furthest": 4, "stars.1": 3, "stars.2": 1, "tutorial": 1, "sound": 1}
///
/// A file without these keys (an older one) is a valid one: the furthest stage is then the stored
/// level, no stage has stars, the tutorial was not shown and the sound is on. Values out of range
/// (a damaged or edited file) are brought into range when read. Writes change the store in memory;
/// the caller flushes. Stage numbers here are indices into the stage list (0 is stage 1).
///
/// Main thread only, like the store.
class PlayerProgress {
public:
    static constexpr const char* levelKey = "level";
    static constexpr const char* furthestKey = "furthest";
    static constexpr const char* tutorialKey = "tutorial";
    static constexpr const char* soundKey = "sound";
    /// The key of a stage's stars: "stars." and the stage's number as shown (index + 1).
    static std::string StarsKey(std::int32_t stageIndex);

    /// @param stageCount stages in the list, > 0.
    PlayerProgress(Engine::SettingsStore& store, std::int32_t stageCount);

    /// The stored level, taken into the stage list's range as the level flow takes it.
    std::int32_t Level() const;
    /// The furthest stage reached: the larger of the stored "furthest" and `Level()`.
    std::int32_t Furthest() const;
    /// Stages up to the furthest one reached may be played from the map.
    bool MayPlay(std::int32_t stageIndex) const;
    /// The stage was reached (a win moved play on to it): the furthest becomes at least it.
    void Reached(std::int32_t stageIndex);

    /// The best stars stored for a stage, 0..3.
    std::int32_t Stars(std::int32_t stageIndex) const;
    /// Keeps `stars` when it beats what is stored; returns whether it did.
    bool RecordStars(std::int32_t stageIndex, std::int32_t stars);

    bool TutorialShown() const;
    void MarkTutorialShown();

    bool SoundOn() const;
    void SetSoundOn(bool on);

    /// Stars for an attempt: 0 when it was not won; 1 for a win; 2 with at least one charge left;
    /// 3 with at least one charge left and at least half of the clock (`timeLeft` of `timeAllowed`
    /// seconds) left.
    static std::int32_t StarsFor(bool won, std::int32_t chargesLeft, float timeLeft, float timeAllowed);

private:
    Engine::SettingsStore& _store;
    std::int32_t _stageCount;
};

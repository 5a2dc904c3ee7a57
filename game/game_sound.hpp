#pragma once

#include "engine/audio/sound_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <random>
#include <vector>

namespace Engine {
class Camera;
class SceneObject;
} // namespace Engine

/// What the game sounds like: which clip answers which moment of play, how loud, and how often.
/// One component of the game scene; it plays through the scene's `Engine::AudioSystem`, heard from
/// `listener` (the game camera), so a headless run works the same and is silent.
///
/// The moments come from the scene's `GameEventFeed` (`Hear`, which calls the operations below): a
/// tap, a charge placed and its fuse, blasts, splashes, the clock's last seconds, a win, a loss,
/// the advert's countdown; objects knocking together come from the physics world's impacts,
/// button presses from every button of the scene (`Engine::UiClicks`), and the sea's loop plays
/// under everything from the start. Positions are world points: such sounds are
/// quieter the farther they are from the camera.
///
/// Pitches vary a little with a generator of its own, so sound never changes the game's random
/// numbers (replays depend on them). The stored sound switch (`PlayerProgress::SoundOn`) is read at
/// creation. Main thread only.
struct GameEvent;

class GameSound : public Engine::Component {
public:
    /// The camera the sound is heard from. Editor.
    Engine::Ref<Engine::Camera> listener;

    /// The clips. Editor.
    Engine::Ref<Engine::SoundClip> tapClip;
    Engine::Ref<Engine::SoundClip> placedClip;
    Engine::Ref<Engine::SoundClip> fuseClip;
    /// Blasts: one picked at random each time, so repeats do not tire.
    std::vector<Engine::Ref<Engine::SoundClip>> explosionClips;
    Engine::Ref<Engine::SoundClip> knockClip;
    Engine::Ref<Engine::SoundClip> splashClip;
    Engine::Ref<Engine::SoundClip> tickClip;
    Engine::Ref<Engine::SoundClip> winClip;
    Engine::Ref<Engine::SoundClip> lossClip;
    Engine::Ref<Engine::SoundClip> buttonClip;
    Engine::Ref<Engine::SoundClip> advertTickClip;
    Engine::Ref<Engine::SoundClip> seaClip;

    /// Linear gains, 0..1, of each sound at the reference distance. Editor.
    float tapGain = 0.35f;
    float placedGain = 0.5f;
    float fuseGain = 0.3f;
    float explosionGain = 0.65f;
    float knockGain = 0.35f;
    float splashGain = 0.5f;
    float tickGain = 0.4f;
    float winGain = 0.6f;
    float lossGain = 0.55f;
    float buttonGain = 0.4f;
    float advertTickGain = 0.3f;
    float seaGain = 0.5f;

    /// A blast of this range (world units) sounds at `explosionGain` and its own pitch; bigger ones
    /// louder and lower. Editor.
    float referenceBlastRange = 4.0f;
    /// How far the pitch of a blast, a knock and a splash strays at random, as a share (0.06: 6%).
    float pitchSpread = 0.06f;
    /// Most blasts heard at once: a chain does not stack into distortion (the audio system's mix
    /// yields too, see `Engine::AudioSystem`).
    int maxExplosionVoices = 3;
    /// Most fuses heard hissing at once: the newest ones (a chain lights many together).
    int maxFuseVoices = 2;
    /// Knocks: none below `minKnockSpeed` (m/s), full gain from `fullKnockSpeed`, at most one per
    /// `knockInterval` seconds and `maxKnockVoices` at once.
    float minKnockSpeed = 1.5f;
    float fullKnockSpeed = 8.0f;
    float knockInterval = 0.06f;
    int maxKnockVoices = 4;
    /// Splashes: full gain from `fullSplashSpeed` (m/s), at least `minSplashShare` of it.
    float fullSplashSpeed = 10.0f;
    float minSplashShare = 0.25f;
    /// The sea fades in over this many seconds.
    float seaFadeIn = 2.0f;

    GameSound() = default;
    ~GameSound() override;

    /// Answers one event of the game's feed.
    void Hear(const GameEvent& event);

    /// A tap landed on the world at `at`: `taken` when it placed a charge or blasted the ground.
    void Tap(const glm::vec3& at, bool taken);
    /// A charge was placed and its fuse lit: the placing sound, then the hiss while it burns (it
    /// follows the charge and ends with it).
    void ChargePlaced(const Engine::Ref<Engine::SceneObject>& charge);
    /// A blast lit a charge's fuse: the hiss alone.
    void FuseCaught(const Engine::Ref<Engine::SceneObject>& charge);
    /// A blast at `at` of `range` world units.
    void Explosion(const glm::vec3& at, float range);
    /// Two things knocked together at `at`, meeting at `speed` m/s.
    void Knock(const glm::vec3& at, float speed);
    /// Something entered the water at `at` at `speed` m/s.
    void Splash(const glm::vec3& at, float speed);
    /// The clock shows a new whole second; it ticks in the last five.
    void ClockShows(int secondsLeft);
    void Win();
    void Loss();
    /// The advert's countdown shows a new whole second.
    void AdvertTick();
    /// A button was pressed.
    void ButtonPressed();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnTick() override;
    void OnDestroy() override;

private:
    float Spread();

    std::minstd_rand _random{20261224u};
    std::uint64_t _clickListener = 0;
    std::uint64_t _impactListener = 0;
    std::uint64_t _feedListener = 0;
    std::uint64_t _sea = 0;
    float _seaTime = 0.0f;
    double _lastKnock = -1.0;
    int _lastTick = -1;
    // The frame and point of the last tap that placed a charge or blasted the ground.
    std::int64_t _takenFrame = -1;
    glm::vec3 _takenAt{0.0f};
};

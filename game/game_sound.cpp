/*
 * Turns moments of play into calls to the audio system. OnCreate subscribes to button clicks,
 * physics impacts and the game's event feed; feed events pass through Hear, which picks the method
 * that sets gain, pitch, position and voice limit and plays the clip. The sea loop stands apart:
 * OnStart begins it and OnTick raises its gain. A little state links events over time: the last
 * taken tap, the last knock and the last clock second. OnDestroy undoes the subscriptions and
 * stops the sea.
 */
#include "game/game_sound.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/ui_clicks.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/settings_store.hpp"
#include "game/player_progress.hpp"
#include "stage/game_event_feed.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

using Engine::AudioSystem;
using Engine::Ref;

BW_DESCRIBE(GameSound, Engine::Component) {
    using S = GameSound;
    // Lists every public field under its own name. Private running state stays out, and a new
    // public field needs its line here too.
    d.Field("listener", &S::listener)
        .Field("tapClip", &S::tapClip)
        .Field("placedClip", &S::placedClip)
        .Field("fuseClip", &S::fuseClip)
        .Field("explosionClips", &S::explosionClips)
        .Field("knockClip", &S::knockClip)
        .Field("splashClip", &S::splashClip)
        .Field("tickClip", &S::tickClip)
        .Field("winClip", &S::winClip)
        .Field("lossClip", &S::lossClip)
        .Field("buttonClip", &S::buttonClip)
        .Field("advertTickClip", &S::advertTickClip)
        .Field("seaClip", &S::seaClip)
        .Field("tapGain", &S::tapGain)
        .Field("placedGain", &S::placedGain)
        .Field("fuseGain", &S::fuseGain)
        .Field("explosionGain", &S::explosionGain)
        .Field("knockGain", &S::knockGain)
        .Field("splashGain", &S::splashGain)
        .Field("tickGain", &S::tickGain)
        .Field("winGain", &S::winGain)
        .Field("lossGain", &S::lossGain)
        .Field("buttonGain", &S::buttonGain)
        .Field("advertTickGain", &S::advertTickGain)
        .Field("seaGain", &S::seaGain)
        .Field("referenceBlastRange", &S::referenceBlastRange)
        .Field("pitchSpread", &S::pitchSpread)
        .Field("maxExplosionVoices", &S::maxExplosionVoices)
        .Field("maxFuseVoices", &S::maxFuseVoices)
        .Field("minKnockSpeed", &S::minKnockSpeed)
        .Field("fullKnockSpeed", &S::fullKnockSpeed)
        .Field("knockInterval", &S::knockInterval)
        .Field("maxKnockVoices", &S::maxKnockVoices)
        .Field("fullSplashSpeed", &S::fullSplashSpeed)
        .Field("minSplashShare", &S::minSplashShare)
        .Field("seaFadeIn", &S::seaFadeIn);
}

namespace {

// An authored number that is no sensible positive one counts as `fallback`.
float Positive(float authored, float fallback) {
    // Mostly guards divisors: a range or speed left at 0, or one that is NaN or infinite, becomes
    // the fallback instead of spoiling the gain and pitch worked out from it.
    return std::isfinite(authored) && authored > 0.0f ? authored : fallback;
}

} // namespace

GameSound::~GameSound() = default;

void GameSound::OnCreate() {
    Engine::Scene& scene = *GetScene();
    AudioSystem& audio = AudioSystem::Of(scene);
    audio.SetListener(listener);
    // The switch is read this once. A later change of the stored value does not reach the audio
    // system through this class.
    audio.SetMuted(!PlayerProgress(Engine::SettingsStore::Of(*GetScene()), 1).SoundOn());
    // The callbacks hold a reference that turns empty with the component, so an event arriving
    // after its end is dropped rather than sent to a dead object.
    const Ref<GameSound> self(this);
    _clickListener = Engine::UiClicks::Of(scene).Listen([self](const Engine::Button&) {
        if (self) {
            self->ButtonPressed();
        }
    });
    _impactListener = Engine::PhysicsWorld::Of(scene).ListenToImpacts([self](const auto& impact) {
        if (self) {
            self->Knock(impact.point, impact.speed);
        }
    });
    _feedListener = GameEventFeed::Of(scene).Listen([self](const GameEvent& event) {
        if (self) {
            self->Hear(event);
        }
    });
}

void GameSound::Hear(const GameEvent& event) {
    switch (event.kind) {
    case GameEvent::Kind::TapTaken:
    case GameEvent::Kind::TapRefused:
        Tap(event.position, event.kind == GameEvent::Kind::TapTaken);
        // Only a taken tap is remembered, since a refused one places nothing. FuseLit compares
        // against it, so the tap's event has to arrive before the fuse's. With a tap at (2, 0, 3)
        // in frame 40, a fuse lit at (2, 0.4, 3) in that frame is 0.4 away and counts as placed;
        // the same fuse in frame 41 counts as caught.
        if (event.kind == GameEvent::Kind::TapTaken) {
            _takenFrame = GetScene()->Clock().FrameCount();
            _takenAt = event.position;
        }
        break;
    case GameEvent::Kind::FuseLit:
        // A charge is placed just above the point the tap took, in the tap's frame; any other fuse
        // was lit by a blast.
        if (event.object && _takenFrame == GetScene()->Clock().FrameCount() &&
            glm::distance(event.position, _takenAt) < 1.0f) {
            ChargePlaced(event.object);
        } else {
            FuseCaught(event.object);
        }
        break;
    case GameEvent::Kind::Explosion:
        Explosion(event.position, event.strength);
        break;
    case GameEvent::Kind::Splash:
        Splash(event.position, event.strength);
        break;
    case GameEvent::Kind::AttemptStarted:
        // Forgets the second last shown, so that a new attempt whose clock starts on that same
        // second is not taken for a repeat.
        _lastTick = -1;
        break;
    case GameEvent::Kind::Win:
        Win();
        break;
    case GameEvent::Kind::Loss:
        Loss();
        break;
    case GameEvent::Kind::ClockTick:
        // The seconds travel as a float, so they are rounded: 2.9999 must become 3, where a plain
        // cast would give 2.
        ClockShows(static_cast<int>(std::lround(event.strength)));
        break;
    case GameEvent::Kind::AdvertTick:
        AdvertTick();
        break;
    }
}

void GameSound::OnStart() {
    AudioSystem::PlayOptions options;
    // Starts silent only if there is a fade to raise it. Without one OnTick does nothing, so the
    // full gain has to be set here.
    options.gain = seaFadeIn > 0.0f ? 0.0f : seaGain;
    options.loop = true;
    options.pausable = false;
    _sea = AudioSystem::Of(*GetScene()).Play(seaClip, options);
}

void GameSound::OnTick() {
    // Handle 0 means no sea voice to adjust. Real time drives the fade. With the defaults, 0.5 s
    // in, the gain is 0.5 * 0.25 = 0.125; the cap at 1 keeps the tick that oversteps 2 s at
    // exactly 0.5, and after it the branch is no longer entered.
    if (_sea != 0 && _seaTime < seaFadeIn) {
        _seaTime += GetScene()->Clock().RealDeltaTime();
        AudioSystem::Of(*GetScene())
            .SetGain(_sea, seaGain * std::min(_seaTime / Positive(seaFadeIn, 1.0f), 1.0f));
    }
}

// Uses lookups that can come back empty, because the scene or one of its systems may already be
// gone when the component ends.
void GameSound::OnDestroy() {
    if (Engine::Scene* scene = GetScene()) {
        if (auto* clicks = scene->GetSystem<Engine::UiClicks>()) {
            clicks->StopListening(_clickListener);
        }
        if (auto* physics = scene->GetSystem<Engine::PhysicsWorld>()) {
            physics->StopListeningToImpacts(_impactListener);
        }
        if (GameEventFeed* feed = GameEventFeed::Find(*scene)) {
            feed->StopListening(_feedListener);
        }
        if (AudioSystem* audio = AudioSystem::Find(*scene)) {
            audio->Stop(_sea);
        }
    }
}

float GameSound::Spread() {
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    // With a spread of 0.06 the factor lies between 0.94 and 1.06. The clamp to 0.5 keeps it from
    // dropping below 0.5, so an oversized setting cannot give a zero or negative pitch.
    return 1.0f + std::clamp(pitchSpread, 0.0f, 0.5f) * spread(_random);
}

void GameSound::Tap(const glm::vec3& at, bool taken) {
    AudioSystem::PlayOptions options;
    options.gain = tapGain;
    // A refused tap plays the same clip at a lower pitch, so the player can hear the difference.
    options.pitch = taken ? 1.0f : 0.7f;
    options.position = at;
    options.maxVoices = 3;
    AudioSystem::Of(*GetScene()).Play(tapClip, options);
}

void GameSound::ChargePlaced(const Ref<Engine::SceneObject>& charge) {
    // Checked before the charge's position is read. The placing sound stays at that point, while
    // the hiss started by FuseCaught moves with the charge.
    if (!charge) {
        return;
    }
    AudioSystem& audio = AudioSystem::Of(*GetScene());
    AudioSystem::PlayOptions placed;
    placed.gain = placedGain;
    placed.position = charge->GetTransform().Position();
    placed.maxVoices = 3;
    audio.Play(placedClip, placed);
    FuseCaught(charge);
}

void GameSound::FuseCaught(const Ref<Engine::SceneObject>& charge) {
    // The loop's handle is not kept, so its end depends on the charge it follows. Without a charge
    // nothing here could stop it.
    if (!charge) {
        return;
    }
    AudioSystem::PlayOptions hiss;
    hiss.gain = fuseGain;
    hiss.follow = charge;
    hiss.loop = true;
    // A limit of 0 or less in the settings still leaves one voice; blasts and knocks do the same.
    hiss.maxVoices = std::max(maxFuseVoices, 1);
    AudioSystem::Of(*GetScene()).Play(fuseClip, hiss);
}

void GameSound::Explosion(const glm::vec3& at, float range) {
    // Also protects the random pick below: with no clips, size() - 1 would wrap round to a huge
    // index.
    if (explosionClips.empty()) {
        return;
    }
    // Bigger blasts: louder (up to the clip's full level) and lower.
    const float size = std::clamp(Positive(range, 1.0f) / Positive(referenceBlastRange, 1.0f), 0.25f, 4.0f);
    std::uniform_int_distribution<std::size_t> pick(0, explosionClips.size() - 1);
    AudioSystem::PlayOptions options;
    options.gain = explosionGain * std::sqrt(size);
    options.pitch = Spread() / std::pow(size, 0.3f);
    options.position = at;
    // The clip varies from blast to blast, so a common group name lets the voice limit cover
    // blasts together instead of a single clip.
    options.group = "explosion";
    options.maxVoices = std::max(maxExplosionVoices, 1);
    AudioSystem::Of(*GetScene()).Play(explosionClips[pick(_random)], options);
}

void GameSound::Knock(const glm::vec3& at, float speed) {
    // The negated form drops a NaN speed as well as a slow one.
    if (!(speed >= minKnockSpeed)) {
        return;
    }
    const double now = GetScene()->Clock().RealTime();
    // A negative _lastKnock means none has sounded yet. Only knocks that pass move the time on, so
    // steady rattling is thinned and not silenced: after one at 1.00 s, 1.04 is dropped and 1.07
    // is heard.
    if (_lastKnock >= 0.0 && now - _lastKnock < static_cast<double>(knockInterval)) {
        return;
    }
    _lastKnock = now;
    // Harder knocks are louder and deeper. At 4 m/s the share is 0.5, which gives gain 0.175 and
    // pitch 1.0 before the spread.
    const float share = std::clamp(speed / Positive(fullKnockSpeed, 1.0f), 0.0f, 1.0f);
    AudioSystem::PlayOptions options;
    options.gain = knockGain * share;
    options.pitch = Spread() * (1.15f - 0.3f * share);
    options.position = at;
    options.maxVoices = std::max(maxKnockVoices, 1);
    AudioSystem::Of(*GetScene()).Play(knockClip, options);
}

void GameSound::Splash(const glm::vec3& at, float speed) {
    // A speed that is not finite counts as 0 and so gets the smallest share. At 1 m/s the share of
    // 0.1 is raised to 0.25, for gain 0.125 and pitch 1.11 before the spread. Keep minSplashShare
    // at 1 or below: std::clamp needs its lower bound no higher than its upper.
    const float share = std::clamp(std::isfinite(speed) ? speed / Positive(fullSplashSpeed, 1.0f) : 0.0f,
                                   minSplashShare, 1.0f);
    AudioSystem::PlayOptions options;
    options.gain = splashGain * share;
    // Big splashes are deeper.
    options.pitch = Spread() * (1.2f - 0.35f * share);
    options.position = at;
    options.maxVoices = 4;
    AudioSystem::Of(*GetScene()).Play(splashClip, options);
}

void GameSound::ClockShows(int secondsLeft) {
    if (secondsLeft == _lastTick) {
        return;
    }
    // Stored before the range test, so seconds that make no sound are remembered too. Repeated
    // reports of one second tick once.
    _lastTick = secondsLeft;
    // Second 5 plays at pitch 1.0 and each one after it 0.05 higher, up to 1.2 at second 1. Zero
    // is silent.
    if (secondsLeft < 1 || secondsLeft > 5) {
        return;
    }
    AudioSystem::PlayOptions options;
    options.gain = tickGain;
    // The last seconds tick higher.
    options.pitch = 1.0f + 0.05f * static_cast<float>(5 - secondsLeft);
    AudioSystem::Of(*GetScene()).Play(tickClip, options);
}

void GameSound::Win() {
    AudioSystem::PlayOptions options;
    // No position is set, so the jingle's level does not depend on where the camera stands. The
    // loss, clock, advert and button sounds do the same.
    options.gain = winGain;
    AudioSystem::Of(*GetScene()).Play(winClip, options);
}

void GameSound::Loss() {
    AudioSystem::PlayOptions options;
    options.gain = lossGain;
    AudioSystem::Of(*GetScene()).Play(lossClip, options);
}

void GameSound::AdvertTick() {
    AudioSystem::PlayOptions options;
    options.gain = advertTickGain;
    // Lets the countdown be heard even if the game is paused.
    options.pausable = false;
    AudioSystem::Of(*GetScene()).Play(advertTickClip, options);
}

void GameSound::ButtonPressed() {
    AudioSystem::PlayOptions options;
    options.gain = buttonGain;
    // Menus sound while the game is paused.
    options.pausable = false;
    // Quick presses overlap at most twice.
    options.maxVoices = 2;
    AudioSystem::Of(*GetScene()).Play(buttonClip, options);
}

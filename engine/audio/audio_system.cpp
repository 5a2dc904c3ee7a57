/*
 * Plays a scene's sounds by keeping a list of voices and driving one device from it. `Play` works
 * out a voice's gain, makes room, lowers the mix if needed and only then starts the device voice.
 * `OnPhysicsPhase` retires voices whose real time has run out, and `OnFrameEnd` moves the listener
 * and the followers before letting the mix recover. `_voices` stays in starting order, since new
 * ones go to the back and erasing keeps the rest in place; `EndOldest` relies on that. Master gain
 * reaches the device only through `ApplyMix`.
 */
#include "engine/audio/audio_system.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/util/camera.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace Engine {

namespace {
// Seconds a device may play behind the clock (OpenAL mixes ahead in blocks of about 20 ms), and how
// far ahead the mix looks: past the next frame, at 30 frames per second too.
constexpr double kDeviceLag = 0.05;
constexpr double kLookAhead = 0.1;
} // namespace

AudioSystem::~AudioSystem() {
    // The device is shared and may outlive this system, so its voices are stopped one by one.
    // Taking the last each time leaves no elements to shift.
    while (!_voices.empty()) {
        End(_voices.size() - 1);
    }
}

AudioSystem& AudioSystem::Of(Scene& scene) {
    if (AudioSystem* existing = scene.GetSystem<AudioSystem>()) {
        return *existing;
    }
    return scene.AddSystem<AudioSystem>();
}

AudioSystem* AudioSystem::Find(const Scene& scene) {
    return scene.GetSystem<AudioSystem>();
}

void AudioSystem::SetDevice(std::shared_ptr<AudioDevice> device, std::string whyNone) {
    // Loops (the sea, a burning fuse) carry on on the new device; short sounds are let go.
    std::erase_if(_voices, [this](const Active& voice) {
        // The predicate also stops the voices it keeps: an id belongs to one device, so loops are
        // silenced here and started afresh below.
        if (_device && voice.deviceVoice != 0) {
            _device->Stop(voice.deviceVoice);
        }
        return voice.left >= 0.0 || !voice.clip;
    });
    _device = std::move(device);
    if (!whyNone.empty()) {
        _whyNone = std::move(whyNone);
    }
    // Loops stay listed with no device voice, so a device set later can take them up again.
    if (!_device) {
        for (Active& voice : _voices) {
            voice.deviceVoice = 0;
        }
        return;
    }
    // Master gain and listener reach the new device before its first voice, so restarted loops
    // begin at the right level and place.
    ApplyMix();
    _device->SetListener(CurrentListener());
    for (Active& voice : _voices) {
        voice.deviceVoice = _device->Play(*voice.clip, voice.settings);
        if (_paused && voice.pausable && voice.deviceVoice != 0) {
            _device->SetPaused(voice.deviceVoice, true);
        }
    }
}

void AudioSystem::SetListener(Ref<Camera> camera) {
    _camera = std::move(camera);
}

ListenerPose AudioSystem::CurrentListener() const {
    ListenerPose pose;
    if (const Camera* camera = _camera.Get()) {
        const Transform& transform = camera->GetTransform();
        pose.position = transform.Position();
        pose.forward = transform.Forward();
        pose.up = transform.ToWorldDirection({0.0f, 1.0f, 0.0f});
    }
    return pose;
}

// With the default 16 m reference and 1.5 cap, 32 m gives 0.5, while 8 m would give 2 and is held
// at 1.5.
float AudioSystem::DistanceGain(float distance, float reference, float cap) {
    // The negated test also catches NaN, which would otherwise reach the division.
    if (!(distance > 0.0f)) {
        return cap;
    }
    return std::min(reference / distance, cap);
}

float AudioSystem::HeardGain(float gain, const std::optional<glm::vec3>& position) const {
    float heard = std::clamp(std::isfinite(gain) ? gain : 0.0f, 0.0f, 1.0f);
    if (position) {
        heard *= DistanceGain(glm::length(*position - CurrentListener().position), referenceDistance,
                              maxDistanceGain);
    }
    // The cap can lift a near voice above its own setting but not beyond full: up close 0.5
    // becomes 0.75, while 1 stays 1.
    return std::min(heard, 1.0f);
}

AudioSystem::Voice AudioSystem::Play(const Ref<SoundClip>& clip, const PlayOptions& options) {
    // Without a device nothing plays: a headless run never reads a clip.
    if (!clip || !_device) {
        return 0;
    }
    std::optional<glm::vec3> position = options.position;
    if (options.follow) {
        position = options.follow->GetTransform().Position();
    }
    VoiceSettings settings;
    settings.gain = HeardGain(options.gain, position);
    // The lower bound also keeps the division by pitch below away from zero.
    settings.pitch = std::isfinite(options.pitch) ? std::clamp(options.pitch, 0.25f, 4.0f) : 1.0f;
    settings.positional = position.has_value();
    settings.position = position.value_or(glm::vec3(0.0f));
    settings.loop = options.loop;
    // A silent short sound is not played; a loop may be faded in from nothing.
    if (!(settings.gain > 0.0f) && !options.loop) {
        return 0;
    }
    const std::string group = options.group.empty() ? clip->Name() : options.group;
    if (options.maxVoices > 0) {
        // Counts again after each removal, since the limit comes with each call and a lower one
        // than before may cost the group several voices.
        while (std::count_if(_voices.begin(), _voices.end(),
                             [&](const Active& a) { return a.group == group; }) >= options.maxVoices) {
            EndOldest(group);
        }
    }
    double length = 0.0;
    AudioDevice::VoiceId deviceVoice = 0;
    try {
        // Length and peak are read before voices are ended for overall room, so a clip that throws
        // in either step does not push those out. A 3 s clip at pitch 1.5 lasts 2 s.
        length = clip->Seconds() / static_cast<double>(settings.pitch);
        const float peak = PeakAhead(*clip, options.loop, 0.0);
        // The smaller limit counts, but at least 1. The list is therefore never empty inside the
        // loop, and each pass removes a voice.
        const int most = std::max(std::min(_device->VoiceCount(), maxVoices), 1);
        while (static_cast<int>(_voices.size()) >= most) {
            EndOldest({});
        }
        // The mix yields before the new voice starts, so it never passes the ceiling even for the
        // moment between the two.
        Yield(Shares(settings) * (settings.gain * peak));
        deviceVoice = _device->Play(*clip, settings);
    } catch (const std::exception& error) {
        // A damaged sound stays silent (the authoring checks find it); the game plays on.
        if (_broken.insert(clip->InstanceId()).second) {
            Log::Error("Cannot play {0}", error.what());
        }
        return 0;
    }
    if (deviceVoice == 0) {
        return 0;
    }
    const Voice id = _next++;
    // `following` is kept apart from the reference: once the object is gone, only the flag tells a
    // lost target from none. The -1 marks a loop, which has no end to count down to.
    _voices.push_back({id, deviceVoice, clip, group, options.follow, static_cast<bool>(options.follow),
                       std::clamp(options.gain, 0.0f, 1.0f), settings, options.pausable,
                       options.loop ? -1.0 : length, options.loop ? -1.0 : length});
    if (_paused && options.pausable && _device) {
        _device->SetPaused(deviceVoice, true);
    }
    return id;
}

void AudioSystem::End(std::size_t index) {
    if (_device && _voices[index].deviceVoice != 0) {
        _device->Stop(_voices[index].deviceVoice);
    }
    _voices.erase(_voices.begin() + static_cast<std::ptrdiff_t>(index));
}

void AudioSystem::EndOldest(const std::string& group) {
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        // Without a group: the oldest voice that does not loop (the sea and a hiss keep going).
        if (group.empty() ? _voices[i].left >= 0.0 : _voices[i].group == group) {
            End(i);
            return;
        }
    }
    // Without a group this is reached when only loops are left. The oldest of them then goes, so
    // `Play` still gets its place.
    if (!_voices.empty()) {
        End(0);
    }
}

void AudioSystem::Stop(Voice voice) {
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        if (_voices[i].id == voice) {
            End(i);
            return;
        }
    }
}

void AudioSystem::SetGain(Voice voice, float gain) {
    for (Active& active : _voices) {
        if (active.id == voice) {
            // The gain before distance is kept, so `OnFrameEnd` can work out the heard gain anew
            // as a followed object moves.
            active.gain = std::clamp(std::isfinite(gain) ? gain : 0.0f, 0.0f, 1.0f);
            active.settings.gain = HeardGain(
                active.gain, active.settings.positional ? std::optional<glm::vec3>(active.settings.position)
                                                        : std::nullopt);
            // A fade up yields before it is heard.
            Yield({});
            if (_device && active.deviceVoice != 0) {
                _device->Update(active.deviceVoice, active.settings);
            }
            return;
        }
    }
}

bool AudioSystem::IsPlaying(Voice voice) const {
    return std::any_of(_voices.begin(), _voices.end(), [voice](const Active& a) { return a.id == voice; });
}

void AudioSystem::SetMuted(bool muted) {
    // Voices keep counting down and the mix keeps being worked out, so unmuting comes back at the
    // mix gain of that moment.
    _muted = muted;
    ApplyMix();
}

void AudioSystem::SetPaused(bool paused) {
    if (paused == _paused) {
        return;
    }
    _paused = paused;
    if (_device) {
        for (const Active& voice : _voices) {
            if (voice.pausable && voice.deviceVoice != 0) {
                _device->SetPaused(voice.deviceVoice, paused);
            }
        }
    }
}

void AudioSystem::OnPhysicsPhase() {
    const Scene& scene = GetScene();
    if (!_told) {
        _told = true;
        if (_device) {
            Log::Info("Sound: {0}", _device->Describe());
        } else {
            Log::Info("Playing without sound: {0}", _whyNone);
        }
    }
    if (_device) {
        _device->BeginFrame(scene.Clock().FrameCount());
    }
    const double delta = scene.Clock().RealDeltaTime();
    for (std::size_t i = 0; i < _voices.size();) {
        Active& voice = _voices[i];
        // Loops have a negative `left` and are passed over. A held voice keeps its remaining time,
        // in step with the device holding its place.
        if (voice.left >= 0.0 && !(_paused && voice.pausable)) {
            voice.left -= delta;
            if (voice.left <= 0.0) {
                // `End` erases at `i`, so the next voice moves into this index and `i` must not
                // advance.
                End(i);
                continue;
            }
        }
        ++i;
    }
}

void AudioSystem::OnFrameEnd() {
    if (_device) {
        _device->SetListener(CurrentListener());
    }
    for (std::size_t i = 0; i < _voices.size();) {
        Active& voice = _voices[i];
        if (voice.following) {
            const SceneObject* object = voice.follow.Get();
            if (object == nullptr || !object->IsEnabledInTree()) {
                End(i);
                continue;
            }
            voice.settings.position = object->GetTransform().Position();
            voice.settings.gain = HeardGain(voice.gain, voice.settings.position);
            if (_device && voice.deviceVoice != 0) {
                _device->Update(voice.deviceVoice, voice.settings);
            }
        }
        ++i;
    }
    // A voice that came nearer may ask for less at once; as the loud parts pass, the mix comes back
    // gradually.
    const glm::vec2 channels = Loudest();
    const float loudest = std::max(channels.x, channels.y);
    const float ceiling = Ceiling();
    // With a ceiling of 0.89 and a loudest channel of 1.78 the mix may play at 0.5. Silence gives
    // 1 without a division.
    const float allowed = loudest > ceiling ? ceiling / loudest : 1.0f;
    const float before = _mixGain;
    if (allowed < _mixGain) {
        _mixGain = allowed;
    } else if (_mixGain < allowed) {
        const bool instant = !(std::isfinite(mixRelease) && mixRelease > 0.0f);
        const auto step =
            static_cast<float>(GetScene().Clock().RealDeltaTime()) / (instant ? 1.0f : mixRelease);
        // Recovery is linear: with a release of 0.3 s and a frame of 0.03 s each step adds 0.1, so
        // a mix at 0.5 is back at 1 after about five frames. A release that is zero, negative or
        // not finite jumps straight to the allowed gain.
        _mixGain = instant ? allowed : std::min(allowed, _mixGain + step);
    }
    if (_mixGain != before) {
        ApplyMix();
    }
}

float AudioSystem::Ceiling() const {
    // A ceiling of zero or less, NaN or infinity counts as full scale, so callers get a value
    // above 0 and at most 1.
    return std::isfinite(mixCeiling) && mixCeiling > 0.0f ? std::min(mixCeiling, 1.0f) : 1.0f;
}

glm::vec2 AudioSystem::Shares(const VoiceSettings& settings) const {
    if (!_device || !_device->PansByEqualPower()) {
        return glm::vec2(1.0f);
    }
    const float half = std::sqrt(0.5f);
    if (!settings.positional) {
        return glm::vec2(half);
    }
    const ListenerPose listener = CurrentListener();
    const glm::vec3 to = settings.position - listener.position;
    // Points to the listener's right: forward -z and up +y give +x. A voice at (3, 0, -4) from a
    // listener at the origin then has side 3 / 5 = 0.6, so its shares are about 0.45 left and 0.89
    // right; their squares add up to 1.
    const glm::vec3 right = glm::cross(listener.forward, listener.up);
    const float length = glm::length(to) * glm::length(right);
    // A voice at the listener itself, or a forward parallel to up, has no side and counts as
    // centred.
    if (!(length > 1e-6f)) {
        return glm::vec2(half);
    }
    // -1 hard left to 1 hard right; behind the listener pans as in front of it.
    const float side = std::clamp(glm::dot(to, right) / length, -1.0f, 1.0f);
    return {std::sqrt((1.0f - side) * 0.5f), std::sqrt((1.0f + side) * 0.5f)};
}

glm::vec2 AudioSystem::Loudest() const {
    glm::vec2 sum(0.0f);
    for (const Active& voice : _voices) {
        if (const SoundClip* clip = voice.clip.Get()) {
            // Elapsed time is in real seconds but the peak is looked up in clip seconds, hence the
            // pitch below: half a second at pitch 2 is one second into the clip.
            const double played = voice.left < 0.0 ? 0.0 : voice.length - voice.left;
            const float peak = PeakAhead(*clip, voice.left < 0.0, played * voice.settings.pitch);
            sum += Shares(voice.settings) * (voice.settings.gain * peak);
        }
    }
    return sum;
}

float AudioSystem::PeakAhead(const SoundClip& clip, bool loop, double at) {
    // A loop may be anywhere in its clip.
    if (loop) {
        return clip.PeakBetween(0.0, clip.Seconds());
    }
    return clip.PeakBetween(at - kDeviceLag, at + kLookAhead);
}

bool AudioSystem::Yield(glm::vec2 extra) {
    // `extra` stands for a voice not yet in `_voices`; a zero one checks just the voices already
    // listed.
    const glm::vec2 channels = Loudest() + glm::max(extra, glm::vec2(0.0f));
    const float loudest = std::max(channels.x, channels.y);
    const float ceiling = Ceiling();
    if (!(loudest * _mixGain > ceiling)) {
        return false;
    }
    // Puts the louder channel right at the ceiling. The test above means this can only lower the
    // gain; raising it is left to `OnFrameEnd`.
    _mixGain = ceiling / loudest;
    ApplyMix();
    return true;
}

void AudioSystem::ApplyMix() {
    // Muting overrides the mix here without touching `_mixGain`, so the mix survives the switch.
    if (_device) {
        _device->SetMasterGain(_muted ? 0.0f : _mixGain);
    }
}

} // namespace Engine

#pragma once

#include "engine/audio/audio_device.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_system.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Engine {

class Camera;
class SceneObject;

/// The sound of one scene: which voices play, how loud and for how long, heard from a camera.
///
/// - *Device.* Sound goes to the scene's `AudioDevice` (`SetDevice`); without one nothing plays
///   (`Play` returns 0) and no clip is read. The first frame writes one line to the log saying where
///   sound goes ("Sound: ...") or why there is none ("Playing without sound: ..."). A clip that
///   cannot be read plays nothing and writes one error line.
/// - *Distance.* A voice placed in the world is heard from the listener camera: its gain is
///   multiplied by `DistanceGain` (the device only pans it), so what a device is asked to play is
///   already as loud as it will be heard.
/// - *Voices.* A voice of a clip that is not looping ends after the clip's length (at its pitch);
///   a looping one plays until stopped, or until the object it follows is gone. A group of voices
///   (`PlayOptions::group`, the clip's name by default) may be limited: a new voice then ends the
///   group's oldest. When the device has no free voice the oldest voice that does not loop ends.
/// - *Mix.* However many voices stack up (a chain of blasts), the mix stays under `mixCeiling`.
///   The clips are known ahead, so the mix looks ahead: each voice counts as its gain times the
///   loudest part of its clip in the next tenth of a second (`SoundClip::PeakBetween`; a loop its
///   loudest anywhere), times the share of it that reaches a channel when the device pans
///   (`AudioDevice::PansByEqualPower`), and when their sum on a channel would pass the ceiling the
///   whole mix yields (`MixGain`,
///   the device's master gain) at once, before a new voice starts. As the loud parts pass, the mix
///   comes back to full gain within `mixRelease` seconds. The voices' own gains stay as distance
///   makes them. No more than `maxVoices` play at once.
/// - *Switch and pause.* `SetMuted` silences everything (voices still run their course);
///   `SetPaused` holds the voices that may be paused where they are and lets the others (the sea,
///   the menus' clicks) go on.
///
/// Time is real time (a paused game still sounds its menus). Main thread only.
class AudioSystem final : public SceneSystem {
public:
    /// How a voice is played.
    struct PlayOptions {
        /// Linear gain before distance, 0..1.
        float gain = 1.0f;
        /// Speed and pitch, > 0.
        float pitch = 1.0f;
        /// Where it sounds in the world; none: beside the listener, at full gain.
        std::optional<glm::vec3> position;
        /// An object it follows (its position is read every frame); a voice that follows an object
        /// ends when the object is destroyed or disabled.
        Ref<SceneObject> follow;
        bool loop = false;
        /// The group it counts in (empty: the clip's name), and the most voices that group may have
        /// at once (0: no limit).
        std::string group;
        int maxVoices = 0;
        /// Held while the game is paused.
        bool pausable = true;
    };
    /// A voice of this system; 0 is none.
    using Voice = std::uint64_t;

    /// Distance at which a voice in the world has its own gain, metres; nearer ones are louder, up
    /// to `maxDistanceGain` times.
    float referenceDistance = 16.0f;
    float maxDistanceGain = 1.5f;
    /// The loudest the mix may get, as a share of full scale (0.84: about -1.5 dBFS, a little below
    /// the -1 dBFS that effects are made to, for the output's own rounding and resampling).
    float mixCeiling = 0.89f;
    /// Seconds the mix takes to come back from silence to full gain once the voices that made it
    /// yield have passed their loud parts (it comes back as fast from a smaller yield).
    float mixRelease = 0.3f;
    /// Most voices playing at once over all groups (a device with fewer voices plays fewer).
    int maxVoices = 16;

    AudioSystem() = default;
    /// Ends every voice it still plays on its device.
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The scene's audio system, added when it has none.
    static AudioSystem& Of(Scene& scene);
    /// The scene's audio system, or nullptr.
    static AudioSystem* Find(const Scene& scene);

    /// Where sound goes from now on; nullptr for none, with `whyNone` for the log ("no audio
    /// device"). Loops playing on the previous device go on on the new one; other voices end.
    void SetDevice(std::shared_ptr<AudioDevice> device, std::string whyNone = {});
    AudioDevice* Device() const { return _device.get(); }

    /// The camera the sound is heard from (empty: the world origin, looking along -z).
    void SetListener(Ref<Camera> camera);

    /// Starts `clip`; returns the voice, or 0 when nothing plays (no clip, no device, a gain of 0
    /// after distance, no voice free on the device, or a clip that cannot be decoded).
    Voice Play(const Ref<SoundClip>& clip, const PlayOptions& options);
    /// Ends a voice now; 0 or an ended voice does nothing.
    void Stop(Voice voice);
    /// A playing voice's gain before distance, 0..1 (a fade).
    void SetGain(Voice voice, float gain);
    /// Whether the voice still plays (also while muted or paused).
    bool IsPlaying(Voice voice) const;
    /// Voices playing now.
    int PlayingCount() const { return static_cast<int>(_voices.size()); }
    /// The share of its gain every voice plays at now, 0..1: below 1 while the mix yields (the
    /// sound switch aside).
    float MixGain() const { return _mixGain; }

    /// The sound switch: off silences every voice.
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }
    /// Holds the pausable voices, or lets them go on.
    void SetPaused(bool paused);
    bool Paused() const { return _paused; }

    /// `reference / distance`, at most `cap` (and `cap` at the listener itself).
    static float DistanceGain(float distance, float reference, float cap);

    void OnPhysicsPhase() override;
    void OnFrameEnd() override;

private:
    struct Active {
        Voice id;
        AudioDevice::VoiceId deviceVoice;
        Ref<SoundClip> clip;
        std::string group;
        Ref<SceneObject> follow;
        bool following;
        float gain;
        VoiceSettings settings;
        bool pausable;
        // Seconds it plays in all, and seconds left; negative for a loop.
        double length;
        double left;
    };

    ListenerPose CurrentListener() const;
    float HeardGain(float gain, const std::optional<glm::vec3>& position) const;
    void End(std::size_t index);
    void EndOldest(const std::string& group);
    float Ceiling() const;
    // How much of a voice's gain reaches the left and the right channel at most.
    glm::vec2 Shares(const VoiceSettings& settings) const;
    // The loudest the voices playing can get together soon on each channel, before the mix yields.
    glm::vec2 Loudest() const;
    // The loudest part of `clip` about to play when it is `at` seconds in.
    static float PeakAhead(const SoundClip& clip, bool loop, double at);
    // Lowers the mix gain at once when the voices and `extra` more would pass the ceiling; true
    // when it did.
    bool Yield(glm::vec2 extra);
    // The device's master gain from the switch and the mix.
    void ApplyMix();

    std::shared_ptr<AudioDevice> _device;
    std::string _whyNone = "no audio device";
    Ref<Camera> _camera;
    std::vector<Active> _voices;
    Voice _next = 1;
    float _mixGain = 1.0f;
    bool _muted = false;
    bool _paused = false;
    bool _told = false;
    // Clips that failed to play, told once each.
    std::set<std::uint64_t> _broken;
};

} // namespace Engine

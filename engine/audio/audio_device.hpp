#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>

namespace Engine {

class SoundClip;

/// How one voice sounds. Gains are linear (1 is the clip as recorded); the audio system has
/// already applied distance and the master switch, so a device plays `gain` as it is.
struct VoiceSettings {
    /// Linear gain, 0..1.
    float gain = 1.0f;
    /// Playback speed and pitch together, > 0 (1 as recorded, 0.5 an octave lower).
    float pitch = 1.0f;
    /// Placed in the world at `position` (panned from the listener), or beside the listener.
    bool positional = false;
    /// World position, metres (when `positional`).
    glm::vec3 position{0.0f};
    /// Starts again at the end until stopped.
    bool loop = false;
};

/// Where the sound is heard from: usually the game camera.
struct ListenerPose {
    glm::vec3 position{0.0f};
    /// Unit vectors, world space.
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

/// The platform's sound output: plays clips on voices. The engine's `AudioSystem` decides what
/// plays, how loud and for how long; a device only carries that out. Devices: OpenAL (the
/// desktop's OpenAL Soft and the browser's built-in OpenAL, in render/) and a recording one for
/// tests (`RecordingAudioDevice`).
///
/// Voice ids are the device's own, never 0. A device may have fewer voices than asked for: `Play`
/// then returns 0 and nothing plays. Stopping, updating or pausing a voice that has ended or was
/// never played does nothing. Main thread only.
class AudioDevice {
public:
    using VoiceId = std::uint64_t;

    virtual ~AudioDevice() = default;

    /// What the device is, for the log ("OpenAL Soft on PulseAudio").
    virtual std::string Describe() const = 0;
    /// How many voices can play at once, > 0.
    virtual int VoiceCount() const = 0;

    /// Starts `clip` with `settings`; 0 when no voice is free. The clip must outlive the voice.
    /// @throws what `SoundClip::Samples` raises for a clip that cannot be decoded.
    virtual VoiceId Play(const SoundClip& clip, const VoiceSettings& settings) = 0;
    /// A playing voice's gain, pitch and position change (its clip and looping stay).
    virtual void Update(VoiceId voice, const VoiceSettings& settings) = 0;
    virtual void Stop(VoiceId voice) = 0;
    /// Holds a voice where it is, or lets it go on.
    virtual void SetPaused(VoiceId voice, bool paused) = 0;

    /// Frame `frame` of the scene starts (frames number the scene's ticks). For devices that keep a
    /// record; a device that mixes on its own needs nothing.
    virtual void BeginFrame(std::int64_t frame) { (void)frame; }
    virtual void SetListener(const ListenerPose& pose) = 0;
    /// Scales every voice, 0..1 (0: the sound switch is off).
    virtual void SetMasterGain(float gain) = 0;
    /// Whether it plays to two channels and pans a voice between them by equal power (the louder
    /// channel carries cos or sin of half the angle, a voice straight ahead or beside the listener
    /// 0.71 of its gain on each). False: each channel may carry a voice's whole gain.
    virtual bool PansByEqualPower() const { return false; }
};

} // namespace Engine

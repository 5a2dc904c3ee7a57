#pragma once

#include "engine/audio/audio_device.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

/// An audio device that plays nothing and keeps a record of what it was asked to play, in order:
/// for tests of what a game sounds like, and how loud. It has `VoiceCount()` voices; a voice ends
/// only when stopped (the audio system ends voices by their length on its own).
class RecordingAudioDevice final : public AudioDevice {
public:
    /// One voice that was started.
    struct Played {
        /// The scene frame in which it started.
        std::int64_t frame = 0;
        /// The clip's name ("explosion_2").
        std::string clip;
        VoiceSettings settings;
        /// The listener's position when it started.
        glm::vec3 listener{0.0f};
        VoiceId voice = 0;
    };

    explicit RecordingAudioDevice(int voices = 32) : _voices(voices) {}

    std::string Describe() const override { return "a recording device"; }
    int VoiceCount() const override { return _voices; }
    VoiceId Play(const SoundClip& clip, const VoiceSettings& settings) override;
    /// The record keeps the settings a voice started with.
    void Update(VoiceId, const VoiceSettings&) override {}
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void BeginFrame(std::int64_t frame) override { _frame = frame; }
    void SetListener(const ListenerPose& pose) override { _listener = pose; }
    void SetMasterGain(float gain) override { _masterGain = gain; }

    /// Every voice started so far, in order.
    const std::vector<Played>& Log() const { return _played; }
    /// Voices playing now (started, not stopped), and of those the paused ones.
    int PlayingCount() const { return static_cast<int>(_playing.size()); }
    int PausedCount() const;
    float MasterGain() const { return _masterGain; }
    const ListenerPose& Listener() const { return _listener; }

private:
    struct Voice {
        VoiceId id;
        bool paused;
    };
    int _voices;
    std::int64_t _frame = 0;
    ListenerPose _listener;
    float _masterGain = 1.0f;
    VoiceId _next = 1;
    std::vector<Played> _played;
    std::vector<Voice> _playing;
};

} // namespace Engine

#pragma once

#include "engine/audio/audio_device.hpp"
#include "engine/core/ref.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class SoundClip;
}

namespace Render {

/// The platform's sound through OpenAL: OpenAL Soft on the desktop (whatever output it finds, or
/// the one its configuration names: `ALSOFT_CONF`, `ALSOFT_DRIVERS`), the browser's built-in
/// OpenAL over Web Audio in the browser build. The same code serves both.
///
/// A fixed pool of sources plays the voices; a clip's samples are uploaded into a buffer the first
/// time it plays and kept while the device lives. Gains arrive with distance already applied, so
/// OpenAL's own distance model is off (`AL_NONE`) and it only pans a source from the listener.
///
/// One per process at a time (it makes its context current). Main thread only.
class OpenAlAudioDevice final : public Engine::AudioDevice {
public:
    /// Sources made when the device opens.
    static constexpr int defaultVoices = 24;

    /// Opens the default output. Returns nullptr, with `whyNot` saying why, when there is none (no
    /// sound card or sound server) or it refuses a context or sources.
    static std::shared_ptr<OpenAlAudioDevice> Open(std::string& whyNot, int voices = defaultVoices);
    ~OpenAlAudioDevice() override;
    OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
    OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

    std::string Describe() const override;
    int VoiceCount() const override { return static_cast<int>(_sources.size()); }
    VoiceId Play(const Engine::SoundClip& clip, const Engine::VoiceSettings& settings) override;
    void Update(VoiceId voice, const Engine::VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetListener(const Engine::ListenerPose& pose) override;
    void SetMasterGain(float gain) override;
    /// OpenAL Soft's default output and the browser's both play in stereo, panned by equal power.
    bool PansByEqualPower() const override { return true; }

private:
    struct Parts;
    explicit OpenAlAudioDevice(std::unique_ptr<Parts> parts);
    int SourceOf(VoiceId voice) const;
    unsigned BufferFor(const Engine::SoundClip& clip);

    std::unique_ptr<Parts> _parts;
    std::vector<unsigned> _sources;
    // The voice each source plays, 0 for none.
    std::vector<VoiceId> _playing;
    std::map<std::uint64_t, unsigned> _buffers;
    VoiceId _next = 1;
};

} // namespace Render

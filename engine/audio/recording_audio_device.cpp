/*
 * Keeps a list of voices now playing and a separate log of those started. `Play` adds to both,
 * stamped with the latest frame and listener, while `Stop` shortens only the first.
 */
#include "engine/audio/recording_audio_device.hpp"

#include "engine/audio/sound_clip.hpp"

#include <algorithm>

namespace Engine {

AudioDevice::VoiceId RecordingAudioDevice::Play(const SoundClip& clip, const VoiceSettings& settings) {
    // A refused voice is not logged and uses up no id.
    if (static_cast<int>(_playing.size()) >= _voices) {
        return 0;
    }
    const VoiceId id = _next++;
    _playing.push_back({id, false});
    _played.push_back({_frame, clip.Name(), settings, _listener.position, id});
    return id;
}

void RecordingAudioDevice::Stop(VoiceId voice) {
    // Unknown or already stopped ids match nothing.
    std::erase_if(_playing, [voice](const Voice& v) { return v.id == voice; });
}

void RecordingAudioDevice::SetPaused(VoiceId voice, bool paused) {
    for (Voice& v : _playing) {
        if (v.id == voice) {
            v.paused = paused;
        }
    }
}

int RecordingAudioDevice::PausedCount() const {
    return static_cast<int>(
        std::count_if(_playing.begin(), _playing.end(), [](const Voice& v) { return v.paused; }));
}

} // namespace Engine

/*
 * Plays clips through a pool of OpenAL sources and hands out a number for each playing. `Play`
 * picks a free source, gets the clip's buffer and writes the new number beside the source;
 * `Update`, `Stop` and `SetPaused` look the source up by that number and do nothing once it is
 * gone. `_sources` and `_playing` match index for index, so they must grow together. The calls act
 * on the current context, which `Open` sets and the destructor clears.
 */
#include "render/openal_audio_device.hpp"

#include "engine/audio/sound_clip.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cmath>

namespace Render {

struct OpenAlAudioDevice::Parts {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

std::shared_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(std::string& whyNot, int voices) {
    auto parts = std::make_unique<Parts>();
    parts->device = alcOpenDevice(nullptr);
    if (parts->device == nullptr) {
        whyNot = "no audio device (OpenAL opened none)";
        return nullptr;
    }
    parts->context = alcCreateContext(parts->device, nullptr);
    if (parts->context == nullptr || alcMakeContextCurrent(parts->context) != ALC_TRUE) {
        whyNot = "the audio device gives no OpenAL context";
        if (parts->context != nullptr) {
            alcDestroyContext(parts->context);
        }
        alcCloseDevice(parts->device);
        return nullptr;
    }
    // From here the destructor closes everything, so the return without sources below needs no
    // cleanup of its own.
    std::shared_ptr<OpenAlAudioDevice> device(new OpenAlAudioDevice(std::move(parts)));
    // Reading the error also clears it, so an old one is not blamed on the first source.
    alGetError();
    for (int i = 0; i < voices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // A refused source ends the loop but not the opening: if the 17th of 24 fails, the pool
        // has 16.
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        device->_sources.push_back(source);
        device->_playing.push_back(0);
    }
    if (device->_sources.empty()) {
        whyNot = "the audio device gives no OpenAL sources";
        return nullptr;
    }
    // Distance is the game's to apply; OpenAL only pans.
    alDistanceModel(AL_NONE);
    return device;
}

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Parts> parts) : _parts(std::move(parts)) {}

// The order matters: OpenAL will not delete a buffer that a source still uses, a context should
// not be current when it is destroyed, and a device cannot close while it has contexts.
OpenAlAudioDevice::~OpenAlAudioDevice() {
    for (const ALuint source : _sources) {
        alSourceStop(source);
    }
    if (!_sources.empty()) {
        alDeleteSources(static_cast<ALsizei>(_sources.size()), _sources.data());
    }
    for (const auto& [id, buffer] : _buffers) {
        const ALuint name = buffer;
        alDeleteBuffers(1, &name);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_parts->context);
    alcCloseDevice(_parts->device);
}

std::string OpenAlAudioDevice::Describe() const {
    const ALchar* renderer = alGetString(AL_RENDERER);
    const ALCchar* output = alcGetString(_parts->device, ALC_DEVICE_SPECIFIER);
    const std::string by = renderer != nullptr ? renderer : "OpenAL";
    const std::string to = output != nullptr ? output : "";
    return to.empty() || to == by ? by : by + " on " + to;
}

// Returns 0 when the upload fails and caches nothing then, so the next `Play` of the clip tries
// again.
unsigned OpenAlAudioDevice::BufferFor(const Engine::SoundClip& clip) {
    const auto found = _buffers.find(clip.InstanceId());
    if (found != _buffers.end()) {
        return found->second;
    }
    const std::vector<std::int16_t>& samples = clip.Samples();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip.SampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    _buffers.emplace(clip.InstanceId(), buffer);
    return buffer;
}

int OpenAlAudioDevice::SourceOf(VoiceId voice) const {
    // 0 marks a free source in `_playing`, so searching for it would find one that plays nothing.
    if (voice == 0) {
        return -1;
    }
    const auto found = std::find(_playing.begin(), _playing.end(), voice);
    return found == _playing.end() ? -1 : static_cast<int>(found - _playing.begin());
}

namespace {

void Apply(ALuint source, const Engine::VoiceSettings& settings) {
    alSourcef(source, AL_GAIN, std::clamp(settings.gain, 0.0f, 1.0f));
    // A pitch of zero, below zero or NaN fails the test and plays at normal speed.
    alSourcef(source, AL_PITCH, settings.pitch > 0.0f ? settings.pitch : 1.0f);
    // A sound without a place sits at the origin relative to the listener, so it stays centred
    // wherever the listener goes.
    alSourcei(source, AL_SOURCE_RELATIVE, settings.positional ? AL_FALSE : AL_TRUE);
    const glm::vec3 at = settings.positional ? settings.position : glm::vec3(0.0f);
    alSource3f(source, AL_POSITION, at.x, at.y, at.z);
}

} // namespace

Engine::AudioDevice::VoiceId OpenAlAudioDevice::Play(const Engine::SoundClip& clip,
                                                     const Engine::VoiceSettings& settings) {
    int free = -1;
    for (std::size_t i = 0; i < _sources.size() && free < 0; ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(_sources[i], AL_SOURCE_STATE, &state);
        // A paused source meets none of these, so it keeps its voice. With no source free the new
        // sound is dropped; no other is cut off for it.
        if (_playing[i] == 0 || state == AL_STOPPED || state == AL_INITIAL) {
            free = static_cast<int>(i);
        }
    }
    if (free < 0) {
        return 0;
    }
    const unsigned buffer = BufferFor(clip);
    if (buffer == 0) {
        return 0;
    }
    const ALuint source = _sources[static_cast<std::size_t>(free)];
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
    Apply(source, settings);
    alSourcePlay(source);
    const VoiceId voice = _next++;
    // Replacing the number cuts the old voice off from this source: a late `Stop` for it finds
    // nothing.
    _playing[static_cast<std::size_t>(free)] = voice;
    return voice;
}

void OpenAlAudioDevice::Update(VoiceId voice, const Engine::VoiceSettings& settings) {
    if (const int index = SourceOf(voice); index >= 0) {
        Apply(_sources[static_cast<std::size_t>(index)], settings);
    }
}

void OpenAlAudioDevice::Stop(VoiceId voice) {
    if (const int index = SourceOf(voice); index >= 0) {
        alSourceStop(_sources[static_cast<std::size_t>(index)]);
        _playing[static_cast<std::size_t>(index)] = 0;
    }
}

void OpenAlAudioDevice::SetPaused(VoiceId voice, bool paused) {
    if (const int index = SourceOf(voice); index >= 0) {
        const ALuint source = _sources[static_cast<std::size_t>(index)];
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // The state is asked first because `alSourcePlay` restarts a source that is playing and
        // replays one that has ended.
        if (paused && state == AL_PLAYING) {
            alSourcePause(source);
        } else if (!paused && state == AL_PAUSED) {
            alSourcePlay(source);
        }
    }
}

void OpenAlAudioDevice::SetListener(const Engine::ListenerPose& pose) {
    alListener3f(AL_POSITION, pose.position.x, pose.position.y, pose.position.z);
    const ALfloat orientation[6] = {pose.forward.x, pose.forward.y, pose.forward.z,
                                    pose.up.x,      pose.up.y,      pose.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudioDevice::SetMasterGain(float gain) {
    // Infinity and NaN become silence; `std::clamp` alone would let a NaN through.
    alListenerf(AL_GAIN, std::clamp(std::isfinite(gain) ? gain : 0.0f, 0.0f, 1.0f));
}

} // namespace Render

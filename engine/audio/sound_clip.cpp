#include "engine/audio/sound_clip.hpp"

#include "engine/audio/detail/vorbis_decoder.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/describe.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Engine {
namespace {

[[maybe_unused]] const bool oggKindRegistered = [] {
    AssetStore::RegisterDefaultKind(".ogg",
                                    [](const std::filesystem::path& file, const std::string& assetPath,
                                       AssetStore&) -> std::unique_ptr<Asset> {
                                        return SoundClip::Load(
                                            file, std::filesystem::path(assetPath).stem().string());
                                    });
    return true;
}();

std::vector<std::int16_t> ToMono(const std::vector<std::int16_t>& interleaved, int channels) {
    if (channels == 1) {
        return interleaved;
    }
    std::vector<std::int16_t> mono(interleaved.size() / static_cast<std::size_t>(channels));
    for (std::size_t frame = 0; frame < mono.size(); ++frame) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += interleaved[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        }
        mono[frame] = static_cast<std::int16_t>(sum / channels);
    }
    return mono;
}

} // namespace

// Reflection names the type of clip references; the samples are not members.
BW_DESCRIBE(SoundClip, Asset) {
    d.ReadOnly("sampleRate", &SoundClip::SampleRate).ReadOnly("seconds", &SoundClip::Seconds);
}

SoundClip::SoundClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
    : Asset(std::move(name)), _sampleRate(sampleRate), _frames(static_cast<std::int64_t>(samples.size())),
      _samples(std::move(samples)), _decoded(true) {
    if (sampleRate < minSampleRate || sampleRate > maxSampleRate || _samples.empty()) {
        throw std::invalid_argument("sound clip '" + Name() + "': needs samples at " +
                                    std::to_string(minSampleRate) + " to " + std::to_string(maxSampleRate) +
                                    " per second");
    }
}

SoundClip::SoundClip(std::string name, std::string source, std::vector<std::uint8_t> bytes, int sampleRate,
                     std::int64_t frames)
    : Asset(std::move(name)), _source(std::move(source)), _encoded(std::move(bytes)), _sampleRate(sampleRate),
      _frames(frames) {}

std::unique_ptr<SoundClip> SoundClip::Load(const std::filesystem::path& file, std::string name) {
    const std::string where = "sound '" + file.string() + "'";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + where);
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto info = detail::ReadVorbisInfo(bytes, error);
    if (!info) {
        throw std::runtime_error(where + ": " + error);
    }
    if (info->channels < 1 || info->channels > 2) {
        throw std::runtime_error(where + ": has " + std::to_string(info->channels) +
                                 " channels; a clip has one or two");
    }
    if (info->sampleRate < minSampleRate || info->sampleRate > maxSampleRate) {
        throw std::runtime_error(where + ": its rate of " + std::to_string(info->sampleRate) +
                                 " samples per second is outside " + std::to_string(minSampleRate) + " to " +
                                 std::to_string(maxSampleRate));
    }
    if (info->frames <= 0 ||
        static_cast<double>(info->frames) > maxSeconds * static_cast<double>(info->sampleRate)) {
        throw std::runtime_error(where + ": a clip lasts more than nothing and at most " +
                                 std::to_string(static_cast<int>(maxSeconds)) + " seconds");
    }
    return std::unique_ptr<SoundClip>(
        new SoundClip(std::move(name), file.string(), std::move(bytes), info->sampleRate, info->frames));
}

double SoundClip::Seconds() const {
    const auto frames = _decoded ? static_cast<std::int64_t>(_samples.size()) : _frames;
    return static_cast<double>(frames) / static_cast<double>(_sampleRate);
}

const std::vector<std::int16_t>& SoundClip::Samples() const {
    if (!_decoded) {
        detail::VorbisInfo info;
        std::string error;
        auto samples = detail::DecodeVorbis(_encoded, info, error);
        if (!samples || samples->empty()) {
            throw std::runtime_error("sound '" + _source + "': " + (samples ? "decodes to nothing" : error));
        }
        // The headers were read already; a stream that changes its mind is cut to what was promised.
        _samples = ToMono(*samples, info.channels);
        if (static_cast<double>(_samples.size()) > maxSeconds * _sampleRate) {
            _samples.resize(static_cast<std::size_t>(maxSeconds * _sampleRate));
        }
        _encoded.clear();
        _encoded.shrink_to_fit();
        _decoded = true;
    }
    return _samples;
}

} // namespace Engine

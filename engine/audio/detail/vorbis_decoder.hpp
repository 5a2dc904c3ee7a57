#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine::detail {

/// What an Ogg Vorbis stream's headers say.
struct VorbisInfo {
    int channels = 0;
    int sampleRate = 0;
    /// Samples per channel; 0 when the stream does not say.
    std::int64_t frames = 0;
};

/// Reads the headers of an Ogg Vorbis stream in memory without decoding it. Nothing when the
/// bytes are no Vorbis stream; `error` then says why.
std::optional<VorbisInfo> ReadVorbisInfo(std::span<const std::uint8_t> bytes, std::string& error);

/// Decodes a whole Ogg Vorbis stream to 16-bit samples, channels interleaved. Nothing when it
/// cannot be decoded; `error` then says why. Cost: the whole stream's decoding.
std::optional<std::vector<std::int16_t>> DecodeVorbis(std::span<const std::uint8_t> bytes, VorbisInfo& info,
                                                      std::string& error);

} // namespace Engine::detail

/*
 * Turns Ogg Vorbis bytes in memory into header facts or 16-bit samples, using stb_vorbis. Both
 * entry points go through `Open`, which checks the size and hands back a handle that closes
 * itself, so no return path leaks the decoder. Failures come back as an empty optional with the
 * reason in `error`.
 */
#include "engine/audio/detail/vorbis_decoder.hpp"

#include <climits>
#include <cstdlib>
#include <memory>

// The decoder is compiled into this file only; its own code is not held to our warnings.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#if defined(__clang__)
// Some of the names below are GCC's only (the browser build compiles with clang).
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Engine::detail {
namespace {

struct Closer {
    void operator()(stb_vorbis* stream) const { stb_vorbis_close(stream); }
};

// The decoder reads from `bytes` in place, so the memory must stay valid as long as the returned
// handle. Both callers drop the handle before they return.
std::unique_ptr<stb_vorbis, Closer> Open(std::span<const std::uint8_t> bytes, std::string& error) {
    // The library takes the length as an `int`, so a larger size would be cut short by the cast
    // below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = bytes.empty() ? "the file is empty" : "the file is too large";
        return nullptr;
    }
    int code = 0;
    stb_vorbis* stream = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (stream == nullptr) {
        error = "not an Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
    }
    // A null stream becomes an empty pointer, for which `Closer` is not called.
    return std::unique_ptr<stb_vorbis, Closer>(stream);
}

} // namespace

std::optional<VorbisInfo> ReadVorbisInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto stream = Open(bytes, error);
    if (!stream) {
        return std::nullopt;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(stream.get());
    // The library finds the length from the end of the stream, not by decoding, and gives 0 when
    // it cannot tell.
    return VorbisInfo{info.channels, static_cast<int>(info.sample_rate),
                      static_cast<std::int64_t>(stb_vorbis_stream_length_in_samples(stream.get()))};
}

std::optional<std::vector<std::int16_t>> DecodeVorbis(std::span<const std::uint8_t> bytes, VorbisInfo& info,
                                                      std::string& error) {
    const auto stream = Open(bytes, error);
    if (!stream) {
        return std::nullopt;
    }
    const stb_vorbis_info header = stb_vorbis_get_info(stream.get());
    // Channels and rate are filled in before decoding, so they may be set even when the call then
    // fails; `frames` is set only on success.
    info.channels = header.channels;
    info.sampleRate = static_cast<int>(header.sample_rate);
    if (info.channels <= 0) {
        error = "the stream has no channels";
        return std::nullopt;
    }
    std::vector<std::int16_t> samples;
    // Holds 4096 frames whatever the channel count: 8192 values for stereo.
    std::vector<short> block(static_cast<std::size_t>(4096 * info.channels));
    while (true) {
        // Takes the buffer size in values over all channels but returns frames per channel, so
        // 1000 stereo frames mean 2000 values to append.
        const int frames = stb_vorbis_get_samples_short_interleaved(stream.get(), info.channels, block.data(),
                                                                    static_cast<int>(block.size()));
        if (frames <= 0) {
            break;
        }
        samples.insert(samples.end(), block.begin(), block.begin() + frames * info.channels);
    }
    if (stb_vorbis_get_error(stream.get()) != VORBIS__no_error && samples.empty()) {
        error = "the stream cannot be decoded (decoder error " +
                std::to_string(stb_vorbis_get_error(stream.get())) + ")";
        return std::nullopt;
    }
    // Counted from what was decoded, not from the headers, so a stream that breaks off partway
    // reports its shorter length: 96000 stereo values make 48000 frames.
    info.frames = static_cast<std::int64_t>(samples.size()) / info.channels;
    return samples;
}

} // namespace Engine::detail

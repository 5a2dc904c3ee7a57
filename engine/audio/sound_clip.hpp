#pragma once

#include "engine/core/asset.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

/// A sound loaded from an Ogg Vorbis file (".ogg"): one channel of 16-bit samples.
///
/// Clips are assets: authored files name them by their path relative to the assets folder
/// ("sounds/splash.ogg"), and one loaded clip is shared by every cue that plays it. Loading checks
/// that the file is there, a regular file and not empty; it is read, checked to be an Ogg stream and
/// its headers read when its length is first asked for, and its samples decoded when they are first
/// asked for, so a run that plays no sound (headless) reads none of it (`blastwater-author validate`
/// decodes every clip at once). A stereo file is mixed down to one channel: the game places
/// its sounds itself. Not copyable.
class SoundClip : public Asset {
public:
    /// Longest clip accepted, seconds; sample rates accepted, Hz.
    static constexpr double maxSeconds = 60.0;
    static constexpr int minSampleRate = 8000;
    static constexpr int maxSampleRate = 96000;

    /// A clip from samples already in memory (for tests and tools).
    /// @throws std::invalid_argument for a rate outside the accepted range or no samples.
    SoundClip(std::string name, int sampleRate, std::vector<std::int16_t> samples);

    /// Largest file accepted, bytes.
    static constexpr std::size_t maxFileBytes = 16u << 20;

    /// A clip of an Ogg file, read when first used.
    /// @throws std::runtime_error naming `file` when it is missing, not a regular file, empty or too
    /// large.
    static std::unique_ptr<SoundClip> Load(const std::filesystem::path& file, std::string name);

    /// Samples per second. Reads the file and its headers the first time.
    /// @throws std::runtime_error naming the file when it cannot be read (or is gone since `Load`),
    /// is no Ogg stream, when its headers are no Vorbis stream's, or when its rate,
    /// channels or length are outside what a clip may have.
    int SampleRate() const;
    /// Length in seconds (from the headers until decoded, then exact). Throws as `SampleRate`.
    double Seconds() const;

    /// The samples, one channel, decoded on the first call.
    /// @throws std::runtime_error naming the file as `SampleRate` does, or when the stream fails to
    /// decode (its headers were sound but its audio is damaged).
    const std::vector<std::int16_t>& Samples() const;

    /// The loudest sample between `from` and `to` seconds into the clip, as a share of full scale
    /// (0..1; 0 for a stretch outside the clip). Measured in hundredths of a second, so it may count
    /// a little more than the stretch: never less than the truth. Decodes on the first call (throws
    /// as `Samples`).
    float PeakBetween(double from, double to) const;

private:
    SoundClip(std::string name, std::string source);
    void ReadHeaders() const;
    std::span<const std::uint8_t> EncodedBytes() const;

    std::string _source;
    // The file as read, from its first use until its samples are decoded.
    mutable std::string _encoded;
    mutable bool _encodedRead = false;
    mutable int _sampleRate = 0;
    mutable std::int64_t _frames = 0;
    mutable std::vector<std::int16_t> _samples;
    mutable bool _decoded = false;
    // The loudest sample of each hundredth of a second.
    mutable std::vector<float> _blockPeaks;
    mutable bool _peaksMeasured = false;
};

} // namespace Engine

/*
 * Turns Ogg Vorbis files, or samples already in memory, into one channel of 16-bit samples, and
 * answers questions about rate, length and loudness. A clip made from a file moves through stages
 * on demand: path checked, bytes read, headers checked, samples decoded, peaks measured. Each
 * query first runs the stages it depends on and keeps the result in mutable members, so a const
 * call can still read the disk or throw. A stage is marked finished only after it succeeds, so a
 * failed one is tried again by the next query.
 */
#include "engine/audio/sound_clip.hpp"

#include "engine/audio/detail/vorbis_decoder.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/file_io.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <stdexcept>

namespace Engine {
namespace {

// Runs during static initialisation, so stores can load ".ogg" without naming this class. The
// table it fills is a function-local static, built on first use, so the order in which source
// files initialise does not matter. A loader given to a store through RegisterKind still wins, as
// FindLoader looks there first.
[[maybe_unused]] const bool oggKindRegistered = [] {
    AssetStore::RegisterDefaultKind(".ogg",
                                    [](const std::filesystem::path& file, const std::string& assetPath,
                                       AssetStore&) -> std::unique_ptr<Asset> {
                                        return SoundClip::Load(
                                            file, std::filesystem::path(assetPath).stem().string());
                                    });
    return true;
}();

// Averages each frame's channels. The division that sizes the result drops an incomplete last
// frame: 5 stereo samples give 2 frames. `channels` must not be zero.
std::vector<std::int16_t> ToMono(const std::vector<std::int16_t>& interleaved, int channels) {
    if (channels == 1) {
        return interleaved;
    }
    std::vector<std::int16_t> mono(interleaved.size() / static_cast<std::size_t>(channels));
    for (std::size_t frame = 0; frame < mono.size(); ++frame) {
        // Summed as int because two 16-bit samples can exceed their own type: 32767 + 32767 is
        // 65534, which halves back to 32767.
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += interleaved[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        }
        mono[frame] = static_cast<std::int16_t>(sum / channels);
    }
    return mono;
}

} // namespace

// Reflection names the type of clip references; the headers and samples are read only when played.
BW_DESCRIBE(SoundClip, Asset) {
    (void)d;
}

// Starts with a rate and `_decoded` set, so ReadHeaders and Samples return at once and the empty
// `_source` is never opened. `_frames` is declared before `_samples`, so the size is taken before
// the vector is moved from.
SoundClip::SoundClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
    : Asset(std::move(name)), _sampleRate(sampleRate), _frames(static_cast<std::int64_t>(samples.size())),
      _samples(std::move(samples)), _decoded(true) {
    // Tests the member, since the parameter `samples` has been moved from by now.
    if (sampleRate < minSampleRate || sampleRate > maxSampleRate || _samples.empty()) {
        throw std::invalid_argument("sound clip '" + Name() + "': needs samples at " +
                                    std::to_string(minSampleRate) + " to " + std::to_string(maxSampleRate) +
                                    " per second");
    }
}

// Leaves `_sampleRate` at 0, which ReadHeaders takes to mean that the headers are still unread.
SoundClip::SoundClip(std::string name, std::string source)
    : Asset(std::move(name)), _source(std::move(source)) {}

namespace {

// Every clip file starts so; it is read, and this checked, when the clip is first heard.
constexpr std::string_view oggMark = "OggS";

std::string OggFault(const std::string& where, const std::string& bytes) {
    return where + ": " + (bytes.empty() ? "the file is empty" : "not an Ogg stream");
}

} // namespace

std::unique_ptr<SoundClip> SoundClip::Load(const std::filesystem::path& file, std::string name) {
    const std::string where = "sound '" + file.string() + "'";
    std::size_t size = 0;
    if (const std::string failure = CheckRegularFile(file, maxFileBytes, size); !failure.empty()) {
        throw std::runtime_error("cannot read " + where + ": " + failure);
    }
    if (size == 0) {
        throw std::runtime_error(OggFault(where, {}));
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SoundClip>(new SoundClip(std::move(name), file.string()));
}

// The span points into `_encoded` and dies when Samples drops those bytes. `_encodedRead` stays
// true after that, but neither caller comes back here: ReadHeaders stops at a known rate and
// Samples at `_decoded`.
std::span<const std::uint8_t> SoundClip::EncodedBytes() const {
    if (!_encodedRead) {
        // Load only looked at the file's place: what it holds is read and checked here, the first
        // time the clip is heard, and a failure is said by the file's name each time it is asked.
        const std::string where = "sound '" + _source + "'";
        if (const std::string failure = ReadRegularFile(_source, maxFileBytes, _encoded); !failure.empty()) {
            _encoded.clear();
            throw std::runtime_error("cannot read " + where + ": " + failure);
        }
        if (!_encoded.starts_with(oggMark)) {
            const std::string fault = OggFault(where, _encoded);
            _encoded.clear();
            throw std::runtime_error(fault);
        }
        _encodedRead = true;
    }
    return {reinterpret_cast<const std::uint8_t*>(_encoded.data()), _encoded.size()};
}

void SoundClip::ReadHeaders() const {
    // No accepted rate is 0, so a nonzero one proves that every check below has passed.
    if (_sampleRate != 0) {
        return;
    }
    const std::string where = "sound '" + _source + "'";
    std::string error;
    const auto info = detail::ReadVorbisInfo(EncodedBytes(), error);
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
    // At 48000 samples per second the longest clip has 60 * 48000 = 2,880,000 frames.
    if (info->frames <= 0 ||
        static_cast<double>(info->frames) > maxSeconds * static_cast<double>(info->sampleRate)) {
        throw std::runtime_error(where + ": a clip lasts more than nothing and at most " +
                                 std::to_string(static_cast<int>(maxSeconds)) + " seconds");
    }
    // Stored only once all checks have passed; a refused file keeps rate 0 and is refused again on
    // the next query.
    _frames = info->frames;
    _sampleRate = info->sampleRate;
}

int SoundClip::SampleRate() const {
    ReadHeaders();
    return _sampleRate;
}

double SoundClip::Seconds() const {
    ReadHeaders();
    // The header's count can differ from what decoding gave, so the real size takes over once it
    // is known.
    const auto frames = _decoded ? static_cast<std::int64_t>(_samples.size()) : _frames;
    return static_cast<double>(frames) / static_cast<double>(_sampleRate);
}

// The returned reference stays valid as long as the clip does: after the first successful decode
// the vector is not touched again.
const std::vector<std::int16_t>& SoundClip::Samples() const {
    if (!_decoded) {
        ReadHeaders();
        detail::VorbisInfo info;
        std::string error;
        auto samples = detail::DecodeVorbis(EncodedBytes(), info, error);
        if (!samples || samples->empty()) {
            throw std::runtime_error("sound '" + _source + "': " + (samples ? "decodes to nothing" : error));
        }
        // The headers were read already; a stream that changes its mind is cut to what was promised.
        _samples = ToMono(*samples, info.channels);
        // The cut falls at `maxSeconds` by the header's rate, not at the header's frame count: at
        // 44100 per second, 2,646,000 samples are kept.
        if (static_cast<double>(_samples.size()) > maxSeconds * _sampleRate) {
            _samples.resize(static_cast<std::size_t>(maxSeconds * _sampleRate));
        }
        // clear() alone would keep the capacity; the shrink asks for the memory back, as the
        // encoded bytes have no further use.
        _encoded.clear();
        _encoded.shrink_to_fit();
        _decoded = true;
    }
    return _samples;
}

float SoundClip::PeakBetween(double from, double to) const {
    // Samples() reads the headers, and with them the rate.
    const std::vector<std::int16_t>& samples = Samples();
    // A hundredth of a second in whole samples: 441 at 44100, but 110 at 11025, where the exact
    // figure is 110.25.
    const std::size_t block = static_cast<std::size_t>(std::max(_sampleRate / 100, 1));
    if (!_peaksMeasured) {
        // Rounded up so that a short last block counts: 1000 samples in blocks of 441 make 3.
        _blockPeaks.assign((samples.size() + block - 1) / block, 0.0f);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Converted before abs, and divided by 32768, so that -32768 gives exactly 1.
            const float magnitude = std::abs(static_cast<float>(samples[i])) / 32768.0f;
            _blockPeaks[i / block] = std::max(_blockPeaks[i / block], magnitude);
        }
        _peaksMeasured = true;
    }
    const double blocks = static_cast<double>(_blockPeaks.size());
    // Blocks per second follow from the rounded block size, so they are not always 100: 11025 /
    // 110 is about 100.23.
    const double perSecond = static_cast<double>(_sampleRate) / static_cast<double>(block);
    // Whole blocks that overlap the stretch, clamped to the clip (NaN and infinities included).
    const double first = std::clamp(std::floor(from * perSecond), 0.0, blocks);
    // One past the last block touched. At 44100, 0.105 to 0.123 seconds gives 10 and 13, so blocks
    // 10, 11 and 12 are searched.
    const double last = std::clamp(std::floor(to * perSecond) + 1.0, 0.0, blocks);
    // Negated so that NaN, which clamp passes through, also ends here; max_element below then has
    // at least one block.
    if (!(first < last)) {
        return 0.0f;
    }
    const auto begin = _blockPeaks.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = _blockPeaks.begin() + static_cast<std::ptrdiff_t>(last);
    return *std::max_element(begin, end);
}

} // namespace Engine

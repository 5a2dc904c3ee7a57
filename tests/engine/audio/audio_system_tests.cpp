// The engine's sound: clips read from Ogg Vorbis files (and refused with a message when they are
// not), and the audio system's voices heard through a recording device.
#include "../util/temp_folder.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/recording_audio_device.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/util/camera.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Engine::AudioSystem;
using Engine::RecordingAudioDevice;
using Engine::Ref;
using Engine::SoundClip;

#ifdef BW_SOURCE_DIR
// The folder comes from the BW_SOURCE_DIR definition of the build. Without it, this constant and
// the shipped-sound test are compiled out, and the other tests make their own clips.
const std::filesystem::path shippedSounds = std::filesystem::path(BW_SOURCE_DIR) / "assets" / "sounds";
#endif

/// Play options with a few of them set.
template <class Set>
AudioSystem::PlayOptions With(Set set) {
    // The callable gets the options by reference, so a field it doesn't touch keeps its default
    // value.
    AudioSystem::PlayOptions options;
    set(options);
    return options;
}

/// A clip of `seconds` of silence at 22050 samples per second.
std::unique_ptr<SoundClip> Clip(const std::string& name, double seconds) {
    // The cast drops the fraction: 0.25 seconds is 5512.5 samples, so the clip holds 5512.
    return std::make_unique<SoundClip>(
        name, 22050, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 22050), 0));
}

/// A blast's shape: `loud` seconds at `level` of full scale (alternating sign), then `quiet` seconds
/// of silence, at 22050 samples per second.
std::unique_ptr<SoundClip> Burst(const std::string& name, double loud, float level, double quiet) {
    // The whole buffer starts at zero, so the quiet part needs no writing of its own.
    std::vector<std::int16_t> samples(static_cast<std::size_t>((loud + quiet) * 22050), 0);
    const auto loudSamples = static_cast<std::size_t>(loud * 22050);
    for (std::size_t i = 0; i < loudSamples; ++i) {
        // The value is scaled to 16 bits and cut to a whole number: a level of 0.5 gives samples
        // of 16383 and -16383. The alternating sign means a peak has to be found by magnitude.
        samples[i] = static_cast<std::int16_t>((i % 2 == 0 ? 1.0f : -1.0f) * level * 32767.0f);
    }
    return std::make_unique<SoundClip>(name, 22050, std::move(samples));
}

// Gives each test a scene with a listening camera and a recording device, so that what the audio
// system asks of the device can be read back. Members are initialised in the order they are
// declared: the scene must stay above the audio system, which is fetched from it, and the device
// exists before the constructor body hands it over.
class AudioSystemTest : public ::testing::Test {
protected:
    AudioSystemTest() {
        // The camera isn't moved from where it is created, and the distance test counts on that:
        // it takes a voice's z coordinate as its distance.
        camera = scene.CreateObject("Camera")->Add<Engine::Camera>();
        audio.SetListener(camera);
        audio.SetDevice(device);
    }

    // Each tick is a tenth of a second, so a count of 3 advances the scene by 0.3 seconds.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.Tick(0.1f);
        }
    }

    Engine::Scene scene;
    AudioSystem& audio = AudioSystem::Of(scene);
    // Eight voices are few enough for a test to fill the device and force voices to be let go.
    std::shared_ptr<RecordingAudioDevice> device = std::make_shared<RecordingAudioDevice>(8);
    Ref<Engine::Camera> camera;
    std::unique_ptr<SoundClip> shortClip = Clip("short", 0.25);
    std::unique_ptr<SoundClip> longClip = Clip("long", 5.0);
};

} // namespace

#ifdef BW_SOURCE_DIR
TEST(SoundClip, AShippedSoundReadsItsHeadersAndDecodesToOneChannelOfItsLength) {
    const auto clip = SoundClip::Load(shippedSounds / "splash.ogg", "splash");
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_NEAR(clip->Seconds(), 1.0, 0.01);
    const auto& samples = clip->Samples();
    // Thirty samples of slack is about 1.4 milliseconds at this rate.
    EXPECT_NEAR(static_cast<double>(samples.size()), 22050.0, 30.0);
    // Compares by magnitude, since the loudest sample may be a negative one. The absolute value is
    // taken as an int, so -32768 doesn't overflow.
    const auto loudest = std::max_element(samples.begin(), samples.end(), [](std::int16_t a, std::int16_t b) {
        return std::abs(a) < std::abs(b);
    });
    EXPECT_GT(std::abs(*loudest), 16000) << "a sound, not silence";
    EXPECT_LT(std::abs(*loudest), 32000) << "normalised below full scale";
}
#endif

TEST(SoundClip, AFileThatIsNoSoundIsRefusedWithItsNameWhenReadOrWhenFirstPlayed) {
    Engine::testing::TempFolder folder;
    // An attempt passes by throwing a runtime_error whose message contains the file's name. An
    // exception of another type isn't caught here and fails the test.
    const auto refusedWithName = [](const auto& attempt, const char* name) {
        try {
            attempt();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    };
    // What the file's place says is checked when loaded: a missing, empty or folder file.
    std::ofstream(folder.Path() / "empty.ogg", std::ios::binary);
    std::filesystem::create_directory(folder.Path() / "folder.ogg");
    for (const char* name : {"empty.ogg", "missing.ogg", "folder.ogg"}) {
        SCOPED_TRACE(name);
        refusedWithName([&] { SoundClip::Load(folder.Path() / name, "x"); }, name);
    }

    // What it holds is read when the clip is first heard: text, an Ogg stream's first bytes with
    // nothing sound after them, a file gone or changed since it was loaded. Each is said by its
    // name, every time, and the clip stays unplayable rather than half read.
    const std::string truncated = std::string("OggS\0\x02", 6) + std::string(40, '\x01');
    // `loaded` is on disk when the clip is loaded, `played` when its samples are first asked for.
    // Equal texts mean the file isn't touched in between.
    struct Case {
        const char* name;
        std::string loaded;
        std::optional<std::string> played; // nullopt: removed before it is played
    };
    const Case cases[] = {
        {"text.ogg", "no sound samples", "no sound samples"},
        {"truncated.ogg", truncated, truncated},
        {"removed.ogg", truncated, std::nullopt},
        {"rewritten.ogg", truncated, "no sound samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.Path() / c.name;
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the clip is loaded.
        std::ofstream(file, std::ios::binary) << c.loaded;
        const auto clip = SoundClip::Load(file, "x");
        if (!c.played) {
            std::filesystem::remove(file);
        } else if (*c.played != c.loaded) {
            std::ofstream(file, std::ios::binary) << *c.played;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            refusedWithName([&] { (void)clip->Samples(); }, c.name);
        }
    }
    // The loop left this file in place with its first content, so loading it again succeeds and
    // the failure comes at playing.
    const auto clip = SoundClip::Load(folder.Path() / "truncated.ogg", "truncated");

    // Played, it stays silent and says so once.
    Engine::LogCapture log;
    Engine::Scene scene;
    AudioSystem& audio = AudioSystem::Of(scene);
    // With a device set, a result of 0 must come from the clip, because having no device gives 0
    // as well.
    audio.SetDevice(std::make_shared<RecordingAudioDevice>());
    EXPECT_EQ(audio.Play(Ref<SoundClip>(clip.get()), {}), 0u);
    EXPECT_EQ(audio.Play(Ref<SoundClip>(clip.get()), {}), 0u);
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error).size(), 1u);
}

TEST_F(AudioSystemTest, AVoiceInTheWorldIsQuieterTheFartherItIsAndOneBesideTheListenerIsNot) {
    const float distances[] = {4.0f, 16.0f, 32.0f, 64.0f};
    // Starts above the first expected gain, so the falling order can be checked from the first
    // distance on.
    float previous = 2.0f;
    for (const float distance : distances) {
        audio.Play(Ref<SoundClip>(shortClip.get()), With([&](AudioSystem::PlayOptions& o) {
                       o.gain = 0.6f;
                       o.position = glm::vec3(0.0f, 0.0f, distance);
                   }));
        const float gain = device->Log().back().settings.gain;
        // The attenuation is already in the gain the device receives: the voice's own 0.6 times
        // the factor for its distance.
        EXPECT_FLOAT_EQ(
            gain, 0.6f * AudioSystem::DistanceGain(distance, audio.referenceDistance, audio.maxDistanceGain));
        EXPECT_LT(gain, previous);
        previous = gain;
    }
    // Entry 1 is the play at 16, the reference distance, where the factor is 1. As the gains fall
    // strictly, the voice at 4 was louder than its own 0.6.
    EXPECT_FLOAT_EQ(device->Log()[1].settings.gain, 0.6f) << "at the reference distance, its own gain";
    // With neither a position nor an object to follow, the voice isn't placed in the world and its
    // gain passes through unchanged.
    audio.Play(Ref<SoundClip>(shortClip.get()), With([&](AudioSystem::PlayOptions& o) { o.gain = 0.6f; }));
    EXPECT_FALSE(device->Log().back().settings.positional);
    EXPECT_FLOAT_EQ(device->Log().back().settings.gain, 0.6f);
}

TEST_F(AudioSystemTest, VoicesEndAfterTheirLengthAGroupKeepsItsLimitAndAFullDeviceLetsTheOldestGo) {
    const auto first = audio.Play(Ref<SoundClip>(shortClip.get()), {});
    EXPECT_TRUE(audio.IsPlaying(first));
    // Three ticks make 0.3 seconds, just past the clip's 0.25.
    Frames(3);
    EXPECT_FALSE(audio.IsPlaying(first)) << "a quarter-second clip ends";
    EXPECT_EQ(device->PlayingCount(), 0);

    std::vector<AudioSystem::Voice> group;
    for (int i = 0; i < 5; ++i) {
        // With a limit of three, the fourth and fifth plays each end the oldest of the group,
        // which leaves numbers 2, 3 and 4.
        group.push_back(audio.Play(Ref<SoundClip>(longClip.get()), With([&](AudioSystem::PlayOptions& o) {
                                       o.group = "blast";
                                       o.maxVoices = 3;
                                   })));
    }
    EXPECT_EQ(audio.PlayingCount(), 3);
    EXPECT_FALSE(audio.IsPlaying(group[0]));
    EXPECT_FALSE(audio.IsPlaying(group[1]));
    EXPECT_TRUE(audio.IsPlaying(group[4]));

    const auto loop =
        audio.Play(Ref<SoundClip>(longClip.get()), With([&](AudioSystem::PlayOptions& o) { o.loop = true; }));
    // Four voices are playing here, the group's three and the loop. Four more fill the device's
    // eight, and each of the last six needs one let go. By age alone the loop would be the fourth
    // to go, so its survival shows that it is passed over.
    for (int i = 0; i < 10; ++i) {
        audio.Play(Ref<SoundClip>(longClip.get()), {});
    }
    EXPECT_EQ(device->PlayingCount(), device->VoiceCount());
    EXPECT_TRUE(audio.IsPlaying(loop)) << "the loop is not the one let go";
    // Ten seconds, twice the long clip's length: the voices that don't loop have ended, so
    // stopping the loop must leave the device with none.
    Frames(100);
    EXPECT_TRUE(audio.IsPlaying(loop)) << "a loop plays until stopped";
    audio.Stop(loop);
    EXPECT_EQ(device->PlayingCount(), 0);
}

TEST_F(AudioSystemTest, AVoiceThatFollowsAnObjectEndsWithItAndPauseHoldsOnlyWhatMayBePaused) {
    const auto charge = scene.CreateObject("Charge");
    charge->GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
    const auto hiss = audio.Play(Ref<SoundClip>(longClip.get()), With([&](AudioSystem::PlayOptions& o) {
                                     o.follow = charge;
                                     o.loop = true;
                                 }));
    const auto sea = audio.Play(Ref<SoundClip>(longClip.get()), With([&](AudioSystem::PlayOptions& o) {
                                    o.loop = true;
                                    o.pausable = false;
                                }));
    audio.SetPaused(true);
    EXPECT_EQ(device->PausedCount(), 1) << "the hiss holds, the sea goes on";
    audio.SetPaused(false);
    EXPECT_EQ(device->PausedCount(), 0);
    // One frame with the object still there shows that neither the pause nor a tick ends the hiss.
    Frames(1);
    EXPECT_TRUE(audio.IsPlaying(hiss));
    // The hiss loops, so it can't run out by itself; its end in the next frame comes from the
    // destroyed object.
    scene.Destroy(*charge);
    Frames(1);
    EXPECT_FALSE(audio.IsPlaying(hiss));
    EXPECT_TRUE(audio.IsPlaying(sea));

    audio.SetMuted(true);
    EXPECT_EQ(device->MasterGain(), 0.0f);
    // A new device takes the loops over, muted as the switch says.
    auto next = std::make_shared<RecordingAudioDevice>();
    // The sea is the one voice left, so exactly one must move: the old device ends with none and
    // the new one with one.
    audio.SetDevice(next);
    EXPECT_EQ(device->PlayingCount(), 0);
    EXPECT_EQ(next->PlayingCount(), 1);
    EXPECT_EQ(next->MasterGain(), 0.0f);
}

TEST(SoundClip, ThePeakOfAStretchIsItsLoudestSampleAndNothingOutsideTheClip) {
    const auto blast = Burst("blast", 0.2, 0.5f, 0.8);
    struct Case {
        double from, to;
        float peak;
    };
    // The loud part covers 0 to 0.2 of a one-second clip. A stretch from 0.15 to 0.3 still touches
    // it, while 0.25 to 0.9 lies in the silence. A stretch reaching past either end counts for the
    // part inside the clip; one wholly outside, reversed or starting at NaN gives 0.
    const Case cases[] = {
        {0.0, 1.0, 0.5f},  {-1.0, 0.05, 0.5f},        {0.15, 0.3, 0.5f},
        {0.25, 0.9, 0.0f}, {5.0, 6.0, 0.0f},          {-2.0, -1.0, 0.0f},
        {0.5, 0.4, 0.0f},  {std::nan(""), 1.0, 0.0f}, {-INFINITY, INFINITY, 0.5f},
    };
    for (const Case& c : cases) {
        // The tolerance absorbs the rounding to 16 bits, where a level of 0.5 is stored as 16383.
        EXPECT_NEAR(blast->PeakBetween(c.from, c.to), c.peak, 1e-3f) << c.from << " to " << c.to;
    }
}

// However many blasts stack up, the mix stays under its ceiling; a single one plays at full gain,
// and the mix comes back once the loud parts have passed.
TEST_F(AudioSystemTest, AChainOfLoudVoicesYieldsTheMixUnderItsCeilingAndItComesBackAfterThem) {
    const auto blast = Burst("blast", 0.2, 0.6f, 0.8);
    const auto sea = Burst("sea", 5.0, 0.3f, 0.0);
    audio.Play(Ref<SoundClip>(sea.get()), With([&](AudioSystem::PlayOptions& o) {
                   o.loop = true;
                   o.gain = 0.5f;
               }));
    // The sea adds 0.5 times 0.3, which is 0.15, and the blast 0.6, so the mix peaks at 0.75 and
    // needs no lowering.
    audio.Play(Ref<SoundClip>(blast.get()), {});
    EXPECT_FLOAT_EQ(audio.MixGain(), 1.0f) << "one blast over the sea is under the ceiling";
    EXPECT_FLOAT_EQ(device->MasterGain(), 1.0f);
    // 1.1 seconds outlast the one-second blast, so the stacking below starts from the sea alone.
    Frames(11);

    // No tick runs between the plays, so the loud parts fall together. The sum grows from 0.75
    // with one blast to 3.75 with six, and the limit must hold right after each play, not a frame
    // later.
    for (int i = 0; i < 6; ++i) {
        audio.Play(Ref<SoundClip>(blast.get()), {});
        const float stacked = 0.5f * 0.3f + static_cast<float>(i + 1) * 0.6f;
        EXPECT_LE(device->MasterGain() * stacked, audio.mixCeiling + 1e-4f) << (i + 1) << " blasts";
        EXPECT_FLOAT_EQ(device->Log().back().settings.gain, 1.0f) << "each voice keeps its own gain";
    }
    EXPECT_LT(audio.MixGain(), 0.25f);
    // After the blasts' loud parts (and the device's lag), back to full within the release time.
    Frames(3);
    EXPECT_LT(audio.MixGain(), 1.0f) << "it comes back gradually";
    // The cast cuts off a fraction of a frame; the extra frame makes sure the whole release time
    // has passed.
    Frames(static_cast<int>(audio.mixRelease / 0.1f) + 1);
    EXPECT_FLOAT_EQ(audio.MixGain(), 1.0f);
    EXPECT_FLOAT_EQ(device->MasterGain(), 1.0f);

    // The sound switch stays off while the mix yields, and gives the mix its gain back when on.
    for (int i = 0; i < 3; ++i) {
        audio.Play(Ref<SoundClip>(blast.get()), {});
    }
    audio.SetMuted(true);
    EXPECT_EQ(device->MasterGain(), 0.0f);
    // The mix still changes while muted, and a tick must not let its gain through to the device.
    Frames(1);
    EXPECT_EQ(device->MasterGain(), 0.0f);
    audio.SetMuted(false);
    EXPECT_FLOAT_EQ(device->MasterGain(), audio.MixGain());
    // The mix is still lowered here, so the match above compares a reduced gain and not simply 1
    // with 1.
    EXPECT_LT(audio.MixGain(), 1.0f);
}

TEST(AudioSystem, WithoutADeviceNothingPlaysAndTheLogSaysWhyOnce) {
    Engine::LogCapture log;
    Engine::Scene scene;
    AudioSystem& audio = AudioSystem::Of(scene);
    // The second argument is the reason that the log line checked below repeats word for word.
    audio.SetDevice(nullptr, "the test has none");
    const auto clip = Clip("short", 1.0);
    EXPECT_EQ(audio.Play(Ref<SoundClip>(clip.get()), {}), 0u);
    EXPECT_EQ(audio.PlayingCount(), 0);
    // Several ticks after the refused play give the message the chance to repeat; it must still be
    // there once.
    for (int i = 0; i < 5; ++i) {
        scene.Tick(0.5f);
    }
    const auto lines = log.Messages(Engine::LogLevel::Info);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Playing without sound: the test has none"), 1);
}

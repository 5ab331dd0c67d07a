/*
 * Checks sound in three stages: WAV bytes decoded into clips, playback timing and gain as gameplay
 * sees them, and the mixed samples read back from a loopback device. Sine and Wav build input in
 * memory. AudioWorld joins a World to an AudioService, and a playback test sets a source's fields,
 * calls Play, steps the world and then reads IsPlaying, VoiceCount, VoiceGains or a rendered
 * buffer. The order matters, because gains and voice counts are read after a step. The time scale,
 * listener volume and content root are process-wide, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {

// A mono tone whose length sets the timing in the playback tests. The sample count is cut to a
// whole number: 0.5 s at 22050 Hz gives 11025 samples, and 0.45 s gives 9922. The peak of 16000 is
// just under half of the 16-bit range, so the cast cannot overflow.
std::shared_ptr<AudioClip> Sine(float seconds, int frequency = 22050, float hz = 440.0f) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * static_cast<float>(frequency)));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(
            16000.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / frequency));
    return AudioClip::FromSamples(std::move(s), 1, frequency);
}

// ---------------------------------------------------------------------------------------------
// WAV files

/// A minimal WAV file with any header values, for decoder cases.
std::vector<std::uint8_t> Wav(int format, int channels, int rate, int bits, std::vector<std::uint8_t> data,
                              bool withData = true) {
    std::vector<std::uint8_t> out;
    // WAV numbers are little-endian, so the low byte goes out first whatever the host's byte
    // order: 8000 is 0x1F40 and becomes 40 1F 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Takes an int so that callers can pass header values as they are; just the low 16 bits are
    // written.
    auto u16 = [&](int v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(0);  // never read: real files get this wrong too
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), {'L', 'I', 'S', 'T'});  // a chunk to skip, odd-sized with its pad byte
    // The size counts the three letters and not the pad byte. A decoder must round the skip up to
    // four bytes, or it would look for the next chunk one byte early and miss the format.
    u32(3);
    out.insert(out.end(), {'a', 'b', 'c', 0});
    out.insert(out.end(), {'f', 'm', 't', ' '});
    u32(16);
    u16(format);
    u16(channels);
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second. Multiplying before dividing keeps formats under 8 bits from dropping to
    // zero here: 4-bit mono at 44100 gives 22050, where 4 / 8 taken first would give 0.
    u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    u16(channels * bits / 8);
    u16(bits);
    // Without this chunk the file ends after its format, and the data argument is ignored.
    // Odd-sized data is written with no pad byte after it, so such a file ends exactly at its last
    // data byte.
    if (withData) {
        out.insert(out.end(), {'d', 'a', 't', 'a'});
        u32(static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

TEST(AudioClipWav, DecodesEightAndSixteenBitMonoAndStereo) {
    std::string error;
    // 8-bit WAV samples are unsigned with silence at 128, so the decoder has to shift and widen
    // them: (0 - 128) * 256 is -32768, (255 - 128) * 256 is 32512 and (64 - 128) * 256 is -16384.
    auto mono8 = AudioClip::FromWav(Wav(1, 1, 8000, 8, {0, 128, 255, 64}), error);
    ASSERT_TRUE(mono8) << error;
    EXPECT_EQ(mono8->Channels(), 1);
    EXPECT_EQ(mono8->Frequency(), 8000);
    EXPECT_EQ(mono8->Samples(), 4);
    EXPECT_EQ(mono8->Data(), (std::vector<std::int16_t>{-32768, 0, 32512, -16384}));
    EXPECT_FLOAT_EQ(mono8->Length(), 4.0f / 8000.0f);

    // Two stereo frames: (1, -1), (32767, -32768); the odd trailing byte is ignored.
    auto stereo16 =
        AudioClip::FromWav(Wav(1, 2, 44100, 16, {1, 0, 0xff, 0xff, 0xff, 0x7f, 0, 0x80, 9}), error);
    ASSERT_TRUE(stereo16) << error;
    EXPECT_EQ(stereo16->Channels(), 2);
    // Samples counts frames, not single values: nine data bytes hold two whole 4-byte frames,
    // while Data has four interleaved values.
    EXPECT_EQ(stereo16->Samples(), 2);
    EXPECT_EQ(stereo16->Data(), (std::vector<std::int16_t>{1, -1, 32767, -32768}));

    // A round trip through the encoder must lose nothing, which checks ToWav against the decoder
    // just tested.
    auto again = AudioClip::FromWav(stereo16->ToWav(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Data(), stereo16->Data());
    EXPECT_EQ(again->Frequency(), 44100);
}

TEST(AudioClipWav, RejectsWhatItCannotPlayAndSaysWhy) {
    // The reason is a piece of text that must occur somewhere in the error, so the rest of the
    // message may be reworded freely.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The rows are built so that the intended fault is what stops the decoder. Twelve bytes are
    // one full frame of six 16-bit channels, so the surround row fails on its channel count and
    // not on short data; the zero-rate row likewise carries one valid sample.
    const std::vector<Case> cases = {
        {"empty", {}, "RIFF"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "RIFF"},
        {"24-bit", Wav(1, 1, 44100, 24, {0, 0, 0}), "24-bit"},
        {"surround", Wav(1, 6, 44100, 16, std::vector<std::uint8_t>(12)), "6 channels"},
        {"compressed", Wav(2, 1, 44100, 4, {0, 0}), "compressed"},
        {"no data chunk", Wav(1, 1, 44100, 16, {}, false), "data"},
        {"no samples", Wav(1, 1, 44100, 16, {}), "no samples"},
        {"zero rate", Wav(1, 1, 0, 16, {0, 0}), "sample rate"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message from an earlier case cannot satisfy this one.
        std::string error;
        EXPECT_EQ(AudioClip::FromWav(c.bytes, error), nullptr) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AudioClipWav, LoaderReadsContentAndABrokenFileGivesOneErrorLine) {
    RegisterAudioTypes();
    const auto root = std::filesystem::temp_directory_path() / "harnvik-audio-content";
    std::filesystem::create_directories(root / "sounds");
    {
        const auto good = Sine(0.1f)->ToWav();
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before the load below reads them.
        std::ofstream(root / "sounds/good.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
        // RIFF and WAVE sit at their proper offsets, 0 and 8, so the decoder gets past the
        // signature. The four bytes left are too few for a chunk header, hence the missing format
        // chunk expected below.
        std::ofstream(root / "sounds/broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    }
    const std::string previousRoot = Assets::ContentRoot();
    Assets::SetContentRoot(root.string());
    // Clears out assets loaded under the former root, since a cached entry could otherwise answer
    // for the same relative path. The second clear, after the root is restored, drops the clips of
    // the temporary folder in the same way.
    Assets::ClearCache();
    {
        LogCapture capture;
        auto good = Assets::Load<AudioClip>("sounds/good.wav");
        ASSERT_TRUE(good);
        EXPECT_EQ(good->Path(), "sounds/good.wav");
        EXPECT_NEAR(good->Length(), 0.1f, 1e-3f);
        EXPECT_EQ(Assets::Load<AudioClip>("sounds/broken.wav"), nullptr);
        // A failed load returns null and logs exactly one error; the good load before it must have
        // logged none.
        EXPECT_EQ(capture.Errors().size(), 1u);
        EXPECT_TRUE(capture.Contains("no format chunk")) << "the reason is told too";
    }
    Assets::SetContentRoot(previousRoot);
    Assets::ClearCache();
    std::filesystem::remove_all(root);
}

TEST(AudioClipWav, TheGamesOwnSoundsAreSmallMonoClipsThatLoad) {
    const auto folder = std::filesystem::path(HARNVIK_SOURCE_DIR) / "content/sounds";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        ++count;
        std::string error;
        auto clip = AudioClip::FromWavFile(entry.path().string(), error);
        ASSERT_TRUE(clip) << entry.path() << ": " << error;
        EXPECT_EQ(clip->Channels(), 1) << entry.path() << " (3D sounds must be mono to be placed)";
        EXPECT_GT(clip->Length(), 0.01f) << entry.path();
        EXPECT_LE(entry.file_size(), 100u * 1024u) << entry.path();
    }
    // Guards the loop itself: with an empty folder no check inside it would run and the test would
    // pass without testing a sound.
    EXPECT_GE(count, 10);
}

// ---------------------------------------------------------------------------------------------
// Playback on the null device: what gameplay can observe is the same on every device.

struct AudioWorld {
    // The world owns the service, and the raw pointer is a view of it that is valid only while the
    // world lives.
    World world;
    AudioService* audio;
    explicit AudioWorld(AudioService::Options options = {AudioService::Backend::Null, "", 44100}) {
        auto s = std::make_unique<AudioService>(std::move(options));
        // Must come before the move, which leaves the unique_ptr empty.
        audio = s.get();
        world.AddService(std::move(s));
    }
    // The node is already in the live world when the component is added, so the source wakes
    // before its clip is set and does not start by itself. Tests call Play once they have set the
    // other fields.
    AudioSource* Source(std::shared_ptr<AudioClip> clip, Vector3 at = {}) {
        Node* node = world.CreateNode("Source");
        node->SetPosition(at);
        auto* source = node->AddComponent<AudioSource>();
        source->clip = std::move(clip);
        return source;
    }
    // Steps of 0.1 s keep the sums short: a 0.5 s clip lasts five frames.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
};

TEST(AudioPlayback, PlayRestartsAndLastsTheClipOverPitchOnTheUnscaledClock) {
    AudioWorld w;
    auto* source = w.Source(Sine(0.5f));
    EXPECT_FALSE(source->IsPlaying()) << "no clip set when it woke: nothing played on awake";
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    w.Frames(3);
    EXPECT_NEAR(source->Time(), 0.3f, 1e-4f);
    source->Play();  // restart from the start
    EXPECT_NEAR(source->Time(), 0.0f, 1e-6f);
    // The scale is global, so it is set back to 1 further down. With it at zero the sound still
    // runs: four frames reach 0.4 s and the fifth reaches the clip's end.
    Time::SetTimeScale(0.0f);  // a paused game does not hold sounds
    w.Frames(4);
    EXPECT_TRUE(source->IsPlaying());
    w.Frames(1);
    EXPECT_FALSE(source->IsPlaying()) << "0.5 s clip after 0.5 s";
    Time::SetTimeScale(1.0f);

    // At double pitch the 0.5 s clip takes 0.25 s, so it is alive after two frames (0.2 s) and
    // over after three (0.3 s).
    source->pitch = 2.0f;
    source->Play();
    w.Frames(2);
    EXPECT_TRUE(source->IsPlaying());
    w.Frames(1);
    EXPECT_FALSE(source->IsPlaying()) << "pitch 2 halves the time";

    source->pitch = 1.0f;
    source->loop = true;
    source->Play();
    // Twelve frames are 1.2 s, which is two full passes of the 0.5 s clip and 0.2 s into the
    // third.
    w.Frames(12);
    EXPECT_TRUE(source->IsPlaying()) << "a loop never ends";
    EXPECT_NEAR(source->Time(), 0.2f, 1e-4f);
    EXPECT_EQ(w.audio->VoiceCount(), 1);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    // IsPlaying turns false at the Stop call itself; the voice count is checked after the service
    // has had a frame to let go of the voice.
    w.Frames(1);
    EXPECT_EQ(w.audio->VoiceCount(), 0);
}

TEST(AudioPlayback, PauseHoldsThePlaceAndOneShotsPlayBesideTheClip) {
    AudioWorld w;
    auto* source = w.Source(Sine(0.5f));
    source->Play();
    w.Frames(2);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    // A full second is twice the clip's length, so a pause that let time run on would show up as
    // an ended sound.
    w.Frames(10);
    EXPECT_NEAR(source->Time(), 0.2f, 1e-4f);
    source->UnPause();
    w.Frames(2);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.4f, 1e-4f);

    source->Stop();
    // One-shots overlap and each has its own voice: 0.25 s is over by the third frame and 0.45 s
    // by the fifth, which gives the counts 2, 1 and 0 below.
    source->PlayOneShot(Sine(0.25f));
    source->PlayOneShot(Sine(0.45f), 0.5f);
    EXPECT_FALSE(source->IsPlaying()) << "one-shots are not the source's clip";
    w.Frames(1);
    EXPECT_EQ(w.audio->VoiceCount(), 2);
    w.Frames(2);
    EXPECT_EQ(w.audio->VoiceCount(), 1) << "the shorter one-shot ended";
    w.Frames(2);
    EXPECT_EQ(w.audio->VoiceCount(), 0);
}

TEST(AudioPlayback, DisablingOrRemovingTheSourceEndsItsSound) {
    AudioWorld w;
    auto* a = w.Source(Sine(2.0f));
    auto* b = w.Source(Sine(2.0f));
    // A loop cannot run out, and the other clip lasts 2 s, so within two frames only the disabling
    // and the destruction can bring the voice count to zero.
    a->loop = true;
    a->Play();
    b->Play();
    w.Frames(1);
    EXPECT_EQ(w.audio->VoiceCount(), 2);
    a->GetNode().SetActive(false);
    EXPECT_FALSE(a->IsPlaying());
    w.world.Destroy(&b->GetNode());
    w.Frames(1);
    EXPECT_EQ(w.audio->VoiceCount(), 0);

    // Play on awake: a source woken with its clip set starts by itself.
    auto node = std::make_unique<Node>("Awake");
    auto* c = node->AddComponent<AudioSource>();
    c->clip = Sine(1.0f);
    w.world.Attach(std::move(node));
    EXPECT_TRUE(c->IsPlaying());
}

TEST(AudioPlayback, NoSoundDeviceFallsBackToTheNullDeviceWithOneInfoLine) {
    LogCapture capture;
    AudioWorld w({AudioService::Backend::Device, "Harnvik test: no such device", 44100});
    EXPECT_TRUE(w.audio->IsNull());
    EXPECT_EQ(w.audio->BackendName(), "null");
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_TRUE(capture.Contains("null sound device"));
    float buffer[8] = {};
    // The null device mixes nothing, so there is no output to fetch, yet the clip below still ends
    // on time.
    EXPECT_FALSE(w.audio->RenderLoopback(buffer));
    auto* source = w.Source(Sine(0.3f));
    source->Play();
    w.Frames(2);
    EXPECT_TRUE(source->IsPlaying());
    w.Frames(1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST(AudioPlayback, GroupVolumesAndSilenceScaleTheGainOnEveryDevice) {
    // The last field is the factor expected on top of the source's own volume of 0.8. For the row
    // with UI at 0.5 and master at 0.5 that is 0.25, so the gain must be 0.2.
    struct Case {
        const char* what;
        AudioGroup group;
        float effects, ui, master;
        bool silenced;
        float expect;
    };
    const std::vector<Case> cases = {
        {"defaults", AudioGroup::Effects, 1, 1, 1, false, 1.0f},
        {"effects at half", AudioGroup::Effects, 0.5f, 1, 1, false, 0.5f},
        {"the UI's volume leaves effects alone", AudioGroup::Effects, 1, 0, 1, false, 1.0f},
        {"UI follows its own", AudioGroup::UI, 0, 0.25f, 1, false, 0.25f},
        {"times the master volume", AudioGroup::UI, 1, 0.5f, 0.5f, false, 0.25f},
        {"silenced", AudioGroup::Effects, 1, 1, 1, true, 0.0f},
        {"out of range is clamped", AudioGroup::Effects, 3, 1, 1, false, 1.0f},
    };
    for (const Case& c : cases) {
        // A new world for each row resets the group volumes and the silencing; the listener volume
        // is static and outlives it.
        AudioWorld w;
        w.audio->SetGroupVolume(AudioGroup::Effects, c.effects);
        w.audio->SetGroupVolume(AudioGroup::UI, c.ui);
        w.audio->SetSilenced(c.silenced);
        AudioListener::SetVolume(c.master);
        auto* source = w.Source(Sine(1.0f));
        source->group = c.group;
        source->volume = 0.8f;
        source->Play();
        w.Frames(1);
        // Reset before the ASSERT, which leaves the test on failure and would carry this row's
        // master volume into later tests.
        AudioListener::SetVolume(1.0f);
        ASSERT_EQ(w.audio->VoiceGains().size(), 1u) << c.what;
        EXPECT_NEAR(w.audio->VoiceGains()[0], 0.8f * c.expect, 1e-5f) << c.what;
        // Silence ends and the sound is back at the volumes in force, without a new Play.
        w.audio->SetSilenced(false);
        w.Frames(1);
        // Plain 0.8 is right because the silenced row has its group and master volumes at 1.
        if (c.silenced) EXPECT_NEAR(w.audio->VoiceGains()[0], 0.8f, 1e-5f) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Loopback: what reaches the speakers

struct Levels {
    double left = 0.0;
    double right = 0.0;
};

// The buffer is interleaved stereo, left at 2 * i and right at 2 * i + 1. At 44100 Hz, 8192 frames
// are about 0.19 s, or some 80 periods of the 440 Hz tone, so a period cut off at the end hardly
// moves the result.
Levels RenderRms(AudioService& audio, int frames = 8192) {
    std::vector<float> buffer(static_cast<std::size_t>(frames) * 2);
    EXPECT_TRUE(audio.RenderLoopback(buffer));
    Levels l;
    for (int i = 0; i < frames; ++i) {
        l.left += buffer[2 * static_cast<std::size_t>(i)] * buffer[2 * static_cast<std::size_t>(i)];
        l.right += buffer[2 * static_cast<std::size_t>(i) + 1] * buffer[2 * static_cast<std::size_t>(i) + 1];
    }
    l.left = std::sqrt(l.left / frames);
    l.right = std::sqrt(l.right / frames);
    return l;
}

TEST(AudioLoopback, SoundComesOutOfTheSpeakerOnItsSideOfTheListener) {
    struct Case {
        const char* what;
        Vector3 source;
        float listenerYaw;
        float spatialBlend;
        float masterVolume;
        bool mute;
        enum { Right, Left, Both, Silent } expect;
    };
    // At yaw 0 the listener faces +z with +x on its right. Yaw 90 turns it to face +x, which puts
    // a source at +z on its left; yaw 180 swaps the two sides.
    const std::vector<Case> cases = {
        {"source at +x", {5, 0, 0}, 0, 1, 1, false, Case::Right},
        {"source at -x", {-5, 0, 0}, 0, 1, 1, false, Case::Left},
        {"listener turned round", {5, 0, 0}, 180, 1, 1, false, Case::Left},
        {"listener turned right, source ahead of the world", {0, 0, 5}, 90, 1, 1, false, Case::Left},
        {"2D sound ignores its place", {5, 0, 0}, 0, 0, 1, false, Case::Both},
        {"master volume 0", {5, 0, 0}, 0, 1, 0, false, Case::Silent},
        {"muted", {5, 0, 0}, 0, 1, 1, true, Case::Silent},
    };
    for (const Case& c : cases) {
        AudioWorld w({AudioService::Backend::Loopback, "", 44100});
        ASSERT_EQ(w.audio->BackendName(), "loopback") << "OpenAL Soft's loopback device is required here";
        Node* camera = w.world.CreateNode("Camera");
        camera->AddComponent<AudioListener>();
        camera->SetRotation(Quaternion::Euler(0, c.listenerYaw, 0));
        AudioListener::SetVolume(c.masterVolume);
        auto* source = w.Source(Sine(1.0f), c.source);
        source->spatialBlend = c.spatialBlend;
        source->mute = c.mute;
        source->minDistance = 10.0f;  // full volume at 5 m: the test is about direction
        source->Play();
        // One step lets the service take in the listener's pose and the source's settings before
        // anything is rendered.
        w.world.Step(1.0 / 60.0);
        const Levels l = RenderRms(*w.audio);
        AudioListener::SetVolume(1.0f);
        // The limits lie a factor of 25 apart, about 28 dB, so a sound that is merely a little off
        // centre passes neither as right nor as left.
        const double loud = 0.05, quiet = 0.002;
        switch (c.expect) {
            case Case::Right:
                EXPECT_GT(l.right, loud) << c.what;
                EXPECT_LT(l.left, quiet) << c.what;
                break;
            case Case::Left:
                EXPECT_GT(l.left, loud) << c.what;
                EXPECT_LT(l.right, quiet) << c.what;
                break;
            case Case::Both:
                EXPECT_GT(l.left, loud) << c.what;
                EXPECT_NEAR(l.left, l.right, 0.01 * l.left) << c.what;
                break;
            case Case::Silent:
                EXPECT_LT(std::max(l.left, l.right), quiet) << c.what;
                break;
        }
    }
}

TEST(AudioLoopback, DistanceFadesAndStoppedSoundsFallSilent) {
    AudioWorld w({AudioService::Backend::Loopback, "", 44100});
    ASSERT_EQ(w.audio->BackendName(), "loopback");
    w.world.CreateNode("Camera")->AddComponent<AudioListener>();
    // Straight ahead of the listener, so both channels should be alike and measuring the left one
    // is enough. At 2 m the source is exactly at its minDistance and plays at full volume.
    auto* near = w.Source(Sine(2.0f), {0, 0, 2});
    near->spatialBlend = 1.0f;
    near->minDistance = 2.0f;
    near->Play();
    w.world.Step(1.0 / 60.0);
    const double atMin = RenderRms(*w.audio).left;
    // Four times the minimum distance, so the expected level is 2 / 8 = 0.25 of the first one.
    near->GetNode().SetPosition({0, 0, 8});
    w.world.Step(1.0 / 60.0);
    RenderRms(*w.audio, 1024);  // let the gain change settle
    const double atFourTimes = RenderRms(*w.audio).left;
    EXPECT_NEAR(atFourTimes / atMin, 0.25, 0.03) << "volume falls as minDistance / distance";
    // The renders so far come to 8192 + 1024 + 8192 = 17408 frames, about 0.4 s of a 2 s clip, so
    // the silence measured next comes from Stop and not from the clip's end.
    near->Stop();
    w.world.Step(1.0 / 60.0);
    RenderRms(*w.audio, 1024);
    EXPECT_LT(RenderRms(*w.audio).left, 1e-4);
}

}  // namespace

#include "engine/platform/audio.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/static_state.h"
#include "engine/diag/log.h"
#include "tests/support/runtime_fixture.h"

namespace engine {
namespace {

Voice VoiceOf(std::vector<int16_t> samples, size_t position = 0) {
    return {std::make_shared<const SoundAsset::Samples>(std::move(samples)), position};
}

TEST(MixVoices, SumsTheVoicesAndClipsToSixteenBits) {
    const struct {
        const char* what;
        std::vector<int16_t> a, b, expected;
    } cases[] = {
        {"in range", {100, -200, 300}, {1, 2, 3}, {101, -198, 303}},
        {"above the top", {30000, 20000, 32767}, {10000, 12767, 1}, {32767, 32767, 32767}},
        {"below the bottom", {-30000, -32768, -1}, {-10000, -1, -32768}, {-32768, -32768, -32768}},
        {"a shorter voice leaves silence after it", {1000}, {5, 6, 7}, {1005, 6, 7}},
    };
    for (const auto& c : cases) {
        std::vector<Voice> voices{VoiceOf(c.a), VoiceOf(c.b)};
        std::vector<int16_t> out(c.expected.size(), 12345);
        MixVoices(out.data(), out.size(), voices);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(MixVoices, VoicesMoveOnAndEndedOnesAreDropped) {
    std::vector<Voice> voices{VoiceOf({1, 2, 3, 4, 5}), VoiceOf({10, 20})};
    std::vector<int16_t> out(2);
    MixVoices(out.data(), 2, voices);
    EXPECT_EQ(out, (std::vector<int16_t>{11, 22}));
    ASSERT_EQ(voices.size(), 1u) << "the two-sample voice has ended";
    MixVoices(out.data(), 2, voices);
    EXPECT_EQ(out, (std::vector<int16_t>{3, 4}));
    MixVoices(out.data(), 2, voices);
    EXPECT_EQ(out, (std::vector<int16_t>{5, 0}));
    EXPECT_TRUE(voices.empty());
    MixVoices(out.data(), 2, voices);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0})) << "silence with nothing to play";
}

class AudioTest : public testsupport::RuntimeTest {
protected:
    AudioTest() : RuntimeTest("audio") {}
    void SetUp() override {
        StaticState::ResetAll();
        RuntimeTest::SetUp();
    }
    AudioSystem& Audio() { return *runtime->GetSubsystem<AudioSystem>(); }
};

TEST_F(AudioTest, HeadlessPlaysAreListedInTheReportWithTheirTimes) {
    runtime->RunFrames(6); // 0.1 s
    engine::Audio::Play("beep");
    runtime->RunFrames(12);
    engine::Audio::Play("beep");
    engine::Audio::Play("stereo_wide");
    const Json report = runtime->BuildReport();
    ASSERT_EQ(report["sounds"].size(), 3u);
    const double times[] = {0.1, 0.3, 0.3};
    const char* names[] = {"beep", "beep", "stereo_wide"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(report["sounds"][i]["time"].get<double>(), times[i], Time::kDefaultFrameDelta / 2) << i;
        EXPECT_EQ(report["sounds"][i]["name"], names[i]);
        EXPECT_FALSE(report["sounds"][i].contains("missing"));
    }
    EXPECT_EQ(report["audio"]["device"], "headless");
    EXPECT_EQ(Audio().DeviceState(), AudioSystem::Device::Headless);
}

TEST_F(AudioTest, SoundsAreReadAsMonoAtTheMixRate) {
    const struct {
        const char* name;
        size_t samples;
    } cases[] = {{"beep", 2205}, {"stereo_wide", 2205}};
    for (const auto& c : cases) {
        const SoundAsset* sound = runtime->GetAssets().Load<SoundAsset>(c.name);
        ASSERT_NE(sound, nullptr) << c.name;
        EXPECT_EQ(sound->Data().size(), c.samples) << c.name;
        EXPECT_NEAR(sound->Seconds(), 0.1, 1e-9) << c.name;
    }
}

TEST_F(AudioTest, AMissingOrBrokenSoundIsOneErrorAndPlayGoesOn) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        engine::Audio::Play("no_such_sound");
        engine::Audio::Play("broken");
        runtime->Step();
    }
    engine::Audio::Play("beep");
    EXPECT_EQ(log.CountExact("Sound \"no_such_sound\" is not a sound in the assets; it is not played"), 1u);
    EXPECT_EQ(log.CountExact("Sound \"broken\" is not a sound in the assets; it is not played"), 1u);
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u) << "and the broken file's own line, naming it";
    EXPECT_NE(errors[1].find("sounds/broken.wav: not a readable WAV sound"), std::string::npos) << errors[1];
    const Json sounds = runtime->BuildReport()["sounds"];
    ASSERT_EQ(sounds.size(), 7u);
    EXPECT_EQ(sounds[0]["missing"], true);
    EXPECT_EQ(sounds[4]["missing"], true) << "a missing sound stays marked in every line";
    EXPECT_FALSE(sounds[6].contains("missing"));
}

TEST_F(AudioTest, MutedOrWindowlessAudioNeverOpensTheDevice) {
    const struct {
        bool mute, window;
        AudioSystem::Device expected;
    } cases[] = {{false, false, AudioSystem::Device::Headless},
                 {true, false, AudioSystem::Device::Muted},
                 {true, true, AudioSystem::Device::Muted}};
    for (const auto& c : cases) {
        runtime->MutableConfig().mute = c.mute;
        AudioSystem audio(*runtime, c.window);
        EXPECT_EQ(audio.DeviceState(), c.expected) << c.mute << c.window;
        audio.Play("beep");
        EXPECT_EQ(audio.Played().size(), 1u);
    }
}

TEST_F(AudioTest, WithAWindowTheDeviceOpensAndTakesThePlays) {
    // SDL's silent driver stands in for a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        AudioSystem audio(*runtime, true);
        EXPECT_EQ(audio.DeviceState(), AudioSystem::Device::Open);
        for (int i = 0; i < 20; ++i)
            audio.Play(i % 2 ? "beep" : "stereo_wide");
        EXPECT_EQ(audio.Played().size(), 20u);
    }
    unsetenv("SDL_AUDIODRIVER");
}

// The device opens only once the first level's first frame has been drawn; a sound played before it opens
// is kept and plays from its start when it does.
TEST_F(AudioTest, ADeviceStartedAfterTheFirstLevelFramePlaysTheSoundsBeforeIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        AudioSystem audio(*runtime, true, AudioSystem::Start::AfterTheFirstLevelFrame);
        ASSERT_TRUE(runtime->LoadMainScene());
        runtime->Step();
        audio.Play("beep");
        audio.FrameStart();
        EXPECT_EQ(audio.DeviceState(), AudioSystem::Device::Waiting)
            << "the boot scene's frame is no level's";
        ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Level"));
        runtime->Step();
        EXPECT_EQ(audio.DeviceState(), AudioSystem::Device::Waiting);
        audio.FrameStart();
        EXPECT_EQ(audio.DeviceState(), AudioSystem::Device::Open);
        EXPECT_EQ(audio.VoicesPlaying(), 1u) << "the sound played while the device waited";
        EXPECT_EQ(audio.Played().size(), 1u);
    }
    unsetenv("SDL_AUDIODRIVER");
}

// A device that cannot open leaves SDL's audio started until the audio system goes: stopping it waits for its
// device watcher to wake, which would hold up the start-up.
TEST_F(AudioTest, ADeviceThatCannotOpenKeepsTheAudioStartedUntilTheSystemGoes) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/nonexistent/formhand/sound.raw", 1); // a file that cannot be written
    {
        LogCapture log;
        AudioSystem audio(*runtime, true);
        EXPECT_EQ(audio.DeviceState(), AudioSystem::Device::Unavailable);
        EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        audio.Play("beep");
        EXPECT_EQ(audio.Played().size(), 1u);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace engine

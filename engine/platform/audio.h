#pragma once
// Short sound effects by name: WAV files in the assets (the sounds folder first), mixed by our own mixer into
// one SDL2 audio device, mono 16-bit at 22050 Hz. Audio::Play("rock_strike") starts one; sounds overlap.
//
// Every request is recorded for the report (`sounds`: time and name, `"missing": true` for a name with no
// sound) whether or not anything is heard. The device is opened only alongside a window and never under
// `--mute`, so headless and muted runs are silent. A name that is not a sound is an error line, once per
// name; play goes on.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/diag/history.h"
#include "engine/runtime.h"

namespace engine {

// Mono 16-bit samples at Audio::kSampleRate, converted so when the file holds another format.
class SoundAsset final : public Asset {
public:
    static void Describe(TypeBuilder<SoundAsset>&) {}
    using Samples = std::vector<int16_t>;
    const Samples& Data() const { return *_samples; }
    std::shared_ptr<const Samples> Shared() const { return _samples; }
    double Seconds() const;
    void SetSamples(Samples samples) { _samples = std::make_shared<const Samples>(std::move(samples)); }

private:
    std::shared_ptr<const Samples> _samples = std::make_shared<const Samples>();
};

// The loader for .wav files (Assets::RegisterFileLoader); throws DataError naming the file.
std::unique_ptr<Asset> LoadWavFile(const std::filesystem::path& file);

// A sound being played: its samples and how far it has got.
struct Voice {
    std::shared_ptr<const SoundAsset::Samples> samples;
    size_t position = 0;
};

// Fills `out` with the sum of the next `frames` samples of every voice, clipped to the 16-bit range, and
// moves them on; voices that reach their end are removed.
void MixVoices(int16_t* out, size_t frames, std::vector<Voice>& voices);

class Audio {
public:
    static constexpr int kSampleRate = 22050;
    static constexpr size_t kMaxVoices = 16; // a new sound beyond these ends the oldest
    // Plays the sound asset `name` through the current runtime's audio.
    static void Play(const std::string& name);
};

class AudioSystem final : public Subsystem {
public:
    enum class Device { Open, Headless, Muted, Unavailable, Waiting };
    // When a device is opened: at once, or once the first level's first frame has been drawn (opening it
    // costs the start-up time before anything shows, and a browser plays nothing before the player's first
    // touch anyway). The sounds played while it waits are kept and play from their start when it opens.
    enum class Start { Now, AfterTheFirstLevelFrame };

    // Opens the device when `withWindow` and the run is not muted; a failure to open is a warning.
    AudioSystem(Runtime& runtime, bool withWindow, Start start = Start::Now);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    const char* Name() const override { return "Audio"; }
    // Opens a waiting device once the first level's first frame has been drawn.
    void FrameStart() override;
    void Report(Json& report) override;

    void Play(const std::string& name);
    Device DeviceState() const { return _device; }
    static const char* DeviceName(Device device);
    const Json& Played() const { return _played.AsJson(); }
    // The sounds the device is playing, or keeps for when it opens.
    size_t VoicesPlaying() const;

private:
    static void Callback(void* self, uint8_t* stream, int length);
    void OpenDevice();
    Runtime& _runtime;
    Device _device = Device::Headless;
    uint32_t _deviceId = 0;
    bool _audioStarted = false; // SDL's audio subsystem, started for the device
    std::vector<Voice> _voices; // touched by the device's thread under its lock, once it is open
    History _played{{{"name", History::Kind::Name}, {"missing", History::Kind::Flag}}};
    std::set<std::string> _missing; // named once in the log
};

} // namespace engine

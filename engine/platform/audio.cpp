#include "engine/platform/audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/diag/log.h"

namespace engine {

double SoundAsset::Seconds() const {
    return static_cast<double>(_samples->size()) / Audio::kSampleRate;
}

std::unique_ptr<Asset> LoadWavFile(const std::filesystem::path& file) {
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wavFormat, &buffer, &length))
        throw DataError(file.string() + ": not a readable WAV sound (" + SDL_GetError() + ")");
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                                        AUDIO_S16SYS, 1, Audio::kSampleRate);
    if (built < 0) {
        SDL_FreeWAV(buffer);
        throw DataError(file.string() + ": a WAV sound in a format that cannot be converted (" +
                        SDL_GetError() + ")");
    }
    std::vector<Uint8> bytes(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(bytes.data(), buffer, length);
    SDL_FreeWAV(buffer);
    size_t outBytes = length;
    if (built > 0) {
        cvt.buf = bytes.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) != 0)
            throw DataError(file.string() + ": the WAV sound cannot be converted (" + SDL_GetError() + ")");
        outBytes = static_cast<size_t>(cvt.len_cvt);
    }
    SoundAsset::Samples samples(outBytes / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    auto sound = std::make_unique<SoundAsset>();
    sound->SetSamples(std::move(samples));
    return sound;
}

void MixVoices(int16_t* out, size_t frames, std::vector<Voice>& voices) {
    std::vector<int32_t> sum(frames, 0);
    for (Voice& v : voices) {
        const auto& s = *v.samples;
        const size_t n = std::min(frames, s.size() - std::min(v.position, s.size()));
        for (size_t i = 0; i < n; ++i)
            sum[i] += s[v.position + i];
        v.position += n;
    }
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], std::numeric_limits<int16_t>::min(),
                                                          std::numeric_limits<int16_t>::max()));
    std::erase_if(voices, [](const Voice& v) { return v.position >= v.samples->size(); });
}

void Audio::Play(const std::string& name) {
    if (!Runtime::HasCurrent())
        return;
    if (AudioSystem* audio = Runtime::Current().GetSubsystem<AudioSystem>())
        audio->Play(name);
}

AudioSystem::AudioSystem(Runtime& runtime, bool withWindow, Start start) : _runtime(runtime) {
    if (runtime.Config().mute) {
        _device = Device::Muted;
        return;
    }
    if (!withWindow) {
        _device = Device::Headless;
        return;
    }
    if (start == Start::AfterTheFirstLevelFrame) {
        _device = Device::Waiting;
        return;
    }
    OpenDevice();
}

void AudioSystem::FrameStart() {
    if (_device == Device::Waiting && _runtime.StartupSeconds() >= 0.0)
        OpenDevice();
}

size_t AudioSystem::VoicesPlaying() const {
    if (_deviceId == 0)
        return _voices.size();
    SDL_LockAudioDevice(_deviceId);
    const size_t playing = _voices.size();
    SDL_UnlockAudioDevice(_deviceId);
    return playing;
}

void AudioSystem::OpenDevice() {
    _device = Device::Unavailable;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound: ") + SDL_GetError());
        return;
    }
    _audioStarted = true;
    SDL_AudioSpec want{};
    want.freq = Audio::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &AudioSystem::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    _deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_deviceId == 0) {
        // The audio subsystem stays until this system goes: stopping it waits for its device watcher to
        // wake, which costs the start-up a tenth of a second on a machine without sound.
        Log::Warning(std::string("No sound: ") + SDL_GetError());
        return;
    }
    _device = Device::Open;
    SDL_PauseAudioDevice(_deviceId, 0);
}

AudioSystem::~AudioSystem() {
    if (_deviceId != 0)
        SDL_CloseAudioDevice(_deviceId);
    if (_audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
}

void AudioSystem::Callback(void* self, uint8_t* stream, int length) {
    auto* audio = static_cast<AudioSystem*>(self);
    MixVoices(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / sizeof(int16_t),
              audio->_voices);
}

const char* AudioSystem::DeviceName(Device device) {
    switch (device) {
    case Device::Open:
        return "open";
    case Device::Headless:
        return "headless";
    case Device::Muted:
        return "muted";
    case Device::Unavailable:
        return "unavailable";
    case Device::Waiting:
        return "waiting";
    }
    return "?";
}

void AudioSystem::Play(const std::string& name) {
    const SoundAsset* sound = nullptr;
    if (!_missing.count(name)) {
        // A missing sound reads as null, a broken file is logged with its place, a loaded one is kept.
        sound = _runtime.GetAssets().Load<SoundAsset>(name);
        if (!sound) {
            Log::Error("Sound \"" + name + "\" is not a sound in the assets; it is not played");
            _missing.insert(name);
        }
    }
    _runtime.GetTrace().Instant("sound", "audio", {{"name", name}});
    if (_runtime.KeepsHistory())
        _played.Add(_runtime.GetTime().unscaledTime, {sound ? 0 : 1}, {name});
    if (!sound || (_deviceId == 0 && _device != Device::Waiting))
        return;
    if (_deviceId != 0)
        SDL_LockAudioDevice(_deviceId);
    if (_voices.size() >= Audio::kMaxVoices)
        _voices.erase(_voices.begin());
    _voices.push_back({sound->Shared(), 0});
    if (_deviceId != 0)
        SDL_UnlockAudioDevice(_deviceId);
}

void AudioSystem::Report(Json& report) {
    report["audio"] = {{"device", DeviceName(_device)}};
    report["sounds"] = _played.AsJson();
}

} // namespace engine

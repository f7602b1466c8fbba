// SDL2 backend of the sound output.
#include <SDL.h>

#include <cstring>

#include "audio/AudioBackend.h"

namespace {

class SdlAudioBackend final : public AudioBackend {
  public:
    ~SdlAudioBackend() override { Close(); }

    bool Open(int sampleRate, Mixer mixer) override {
        // Closing first lets Open be called again on a backend that is already open.
        Close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Set right after init, so Close also quits the subsystem when opening the device fails.
        subsystem_ = true;
        mixer_ = std::move(mixer);
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        // Native-endian 16-bit stereo matches the interleaved int16 frames the Mixer fills. With
        // no changes allowed, SDL converts to this format itself when the device differs.
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioBackend::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            Close();
            return false;
        }
        // Unpausing starts the callbacks; mixer_ is already stored, so the first callback finds
        // it.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Close() override {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        if (subsystem_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem_ = false;
        }
    }

    bool Silent() const override { return device_ == 0; }

  private:
    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioBackend*>(user);
        // Zeroed first so the device plays silence without a mixer. A stereo 16-bit frame is four
        // bytes, so 4096 bytes make 1024 frames.
        std::memset(stream, 0, static_cast<size_t>(len));
        if (self->mixer_) self->mixer_(reinterpret_cast<std::int16_t*>(stream), len / 4);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    Mixer mixer_;
};

class NullAudioBackend final : public AudioBackend {
  public:
    // Accepts any rate and drops the mixer, so nothing is ever mixed.
    bool Open(int, Mixer) override { return true; }
    void Close() override {}
    bool Silent() const override { return true; }
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudioBackend() {
    return std::make_unique<SdlAudioBackend>();
}
std::unique_ptr<AudioBackend> MakeNullAudioBackend() {
    return std::make_unique<NullAudioBackend>();
}

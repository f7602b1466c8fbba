// Rate conversion of sound data through SDL's audio streams.
#include <SDL.h>

#include "audio/PcmConverter.h"
#include "audio/SoundDevice.h"

namespace audio {

struct PcmConverter::Impl {
    SDL_AudioStream* stream = nullptr;
};

PcmConverter::PcmConverter(int channels, int rate)
    : impl_(std::make_unique<Impl>()), channels_(channels) {
    if (channels == 1 || channels == 2) {
        impl_->stream =
            SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(channels), rate, AUDIO_S16LSB,
                               static_cast<Uint8>(channels), SoundDevice::kSampleRate);
    }
}

PcmConverter::~PcmConverter() {
    if (impl_->stream != nullptr) SDL_FreeAudioStream(impl_->stream);
}

bool PcmConverter::Valid() const {
    return impl_->stream != nullptr;
}

bool PcmConverter::Put(const std::int16_t* samples, int frames) {
    if (!Valid() || frames < 0) return false;
    return SDL_AudioStreamPut(impl_->stream, samples, frames * channels_ * 2) == 0;
}

void PcmConverter::Flush() {
    if (Valid()) SDL_AudioStreamFlush(impl_->stream);
}

int PcmConverter::Available() const {
    return Valid() ? SDL_AudioStreamAvailable(impl_->stream) / (channels_ * 2) : 0;
}

int PcmConverter::Get(std::int16_t* out, int frames) {
    if (!Valid() || frames <= 0) return 0;
    const int got = SDL_AudioStreamGet(impl_->stream, out, frames * channels_ * 2);
    return got > 0 ? got / (channels_ * 2) : 0;
}

}  // namespace audio

// Rate conversion of sound data through SDL's audio streams.
#include <SDL.h>

#include <algorithm>
#include <cstddef>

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

// Fed in short pieces: SDL's stream converts a long put in one go and then
// keeps the resampler's last samples back even through a flush, which would
// cut the end of a sound (about 1024 frames at 22050 Hz).
bool PcmConverter::Put(const std::int16_t* samples, int frames) {
    constexpr int kPieceFrames = 512;
    if (!Valid() || frames < 0) return false;
    while (frames > 0) {
        const int n = std::min(frames, kPieceFrames);
        if (SDL_AudioStreamPut(impl_->stream, samples, n * channels_ * 2) != 0) return false;
        samples += static_cast<std::ptrdiff_t>(n) * channels_;
        frames -= n;
    }
    return true;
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

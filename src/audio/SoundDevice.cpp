#include "audio/SoundDevice.h"

SoundDevice gSoundDevice;

bool SoundDevice::Create() {
    auto sdl = MakeSdlAudioBackend();
    if (!sdl->Open(kSampleRate,
                   [this](std::int16_t* out, int frames) { mixer_.Mix(out, frames); })) {
        backend_ = MakeNullAudioBackend();
        created_ = false;
        return false;
    }
    backend_ = std::move(sdl);
    created_ = true;
    return true;
}

void SoundDevice::Release() {
    backend_->Close();
    backend_ = MakeNullAudioBackend();
    created_ = false;
}

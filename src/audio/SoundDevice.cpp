/*
 * Owns the mixer and one output backend. Create opens the SDL backend, whose callback pulls each
 * block from the mixer; if that fails, it falls back to the null backend. CreateStepped has no
 * output: Pump mixes exact millisecond amounts and runs the registered background work between
 * pieces. Now reads the same choice of clock. A dump, when open, records everything Pump mixes.
 */
#include "audio/SoundDevice.h"

#include <algorithm>

#include "audio/AudioDump.h"
#include "platform/Clock.h"

SoundDevice gSoundDevice;

SoundDevice::SoundDevice() : backend_(MakeNullAudioBackend()) {}

SoundDevice::~SoundDevice() = default;

bool SoundDevice::Create() {
    stepped_ = false;
    auto sdl = MakeSdlAudioBackend();
    // The callback calls mixer_.Mix on whatever thread the backend uses to ask for samples.
    if (!sdl->Open(kSampleRate,
                   [this](std::int16_t* out, int frames) { mixer_.Mix(out, frames); })) {
        // With created_ false, SetUpChannels leaves every sound object without a device.
        backend_ = MakeNullAudioBackend();
        created_ = false;
        return false;
    }
    backend_ = std::move(sdl);
    created_ = true;
    return true;
}

void SoundDevice::CreateStepped() {
    // Closes whatever backend was open before switching to the null one.
    backend_->Close();
    backend_ = MakeNullAudioBackend();
    stepped_ = true;
    created_ = true;
    // Away from zero, like the virtual clock: "time since 0" is never special.
    steppedNow_.store(1000);
    pumpedMs_ = 0;
    pumpedFrames_ = 0;
    // Enough for one step: the pump allocates nothing once running.
    pumpBuffer_.assign(static_cast<std::size_t>(kSampleRate / 1000 + 1) * kStepMs * 2, 0);
}

void SoundDevice::Release() {
    backend_->Close();
    backend_ = MakeNullAudioBackend();
    created_ = false;
    stepped_ = false;
}

std::uint32_t SoundDevice::Now() const {
    return stepped_ ? steppedNow_.load() : platform::TimeGetTime();
}

void SoundDevice::Pump(std::uint32_t ms) {
    if (!stepped_) return;
    while (ms > 0) {
        // For example, Pump(20) mixes 8, 8, then 4 ms.
        const std::uint32_t step = std::min(ms, kStepMs);
        MixStep(step);
        ms -= step;
        // Background work added or removed during a step takes effect from
        // the next one: iterate over a copy.
        const std::vector<audio::SteppedWork*> work = work_;
        for (audio::SteppedWork* w : work) {
            // The check skips any work that an earlier Step in this pass removed.
            if (std::find(work_.begin(), work_.end(), w) != work_.end()) w->Step();
        }
    }
}

// Mixes the samples that bring the total to the pumped time exactly.
void SoundDevice::MixStep(std::uint32_t ms) {
    pumpedMs_ += ms;
    steppedNow_.fetch_add(ms);
    // Counting from the pumped total carries the fractions: 8 ms gives target 352, and 16 ms gives
    // 705, so the second step mixes 353 frames.
    const std::uint64_t target = pumpedMs_ * kSampleRate / 1000;
    const auto frames = static_cast<int>(target - pumpedFrames_);
    pumpedFrames_ = target;
    if (frames <= 0) return;
    mixer_.Mix(pumpBuffer_.data(), frames);
    if (dump_) dump_->Append(pumpBuffer_.data(), static_cast<std::size_t>(frames));
}

void SoundDevice::AddWork(audio::SteppedWork* work) {
    // A duplicate add is ignored, so each work runs once a step.
    if (std::find(work_.begin(), work_.end(), work) == work_.end()) work_.push_back(work);
}

void SoundDevice::RemoveWork(audio::SteppedWork* work) {
    work_.erase(std::remove(work_.begin(), work_.end(), work), work_.end());
}

bool SoundDevice::OpenDump(const std::string& path, std::string* why) {
    auto dump = std::make_unique<audio::AudioDump>();
    if (!dump->Open(path, kSampleRate, why)) return false;
    dump_ = std::move(dump);
    return true;
}

bool SoundDevice::CloseDump(std::string* why) {
    // Having no dump counts as a successful close.
    if (!dump_) return true;
    const bool ok = dump_->Close(why);
    dump_.reset();
    return ok;
}

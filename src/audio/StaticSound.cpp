#include "audio/StaticSound.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Log.h"
#include "audio/PcmConverter.h"
#include "audio/WavReader.h"
#include "platform/GameFiles.h"

namespace {

// The fade ticks when more than this many milliseconds have passed.
constexpr std::uint32_t kFadeTickMs = 32;
// An effect is held in memory whole: minutes of CD-quality sound at most. A
// larger file (or a sparse one claiming any size) is refused unread.
constexpr std::uint64_t kMaxWavFileBytes = 64 * 1024 * 1024;

// The most a sound may take in its buffer, as 16-bit samples at the device
// rate: ten minutes of stereo. Effects are short; a file that would grow past
// this in the conversion (a long one at a low rate) is refused before it is
// converted.
constexpr std::uint64_t kMaxSoundBytes = 10ULL * 60 * SoundDevice::kSampleRate * 4;

// What the samples of `wav` (as read, any width and rate) take as 16-bit
// samples at the device rate; the conversion may give a frame more or less.
std::uint64_t DeviceBytes(const audio::WavSound& wav) {
    const audio::WavFormat& f = wav.format;
    const std::uint64_t frames = wav.samples.size() / f.blockAlign;
    const std::uint64_t converted =
        (frames * SoundDevice::kSampleRate + f.samplesPerSec - 1) / f.samplesPerSec;
    return converted * f.channels * 2;
}

// Brings the samples to the device rate; false when they cannot be.
bool ToDeviceRate(audio::WavSound& wav) {
    const int channels = wav.format.channels;
    const auto rate = static_cast<int>(wav.format.samplesPerSec);
    if (rate == SoundDevice::kSampleRate) return true;
    audio::PcmConverter converter(channels, rate);
    const int frames =
        static_cast<int>(wav.samples.size() / static_cast<std::size_t>(channels * 2));
    std::vector<std::int16_t> in(static_cast<std::size_t>(frames) * channels);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::int16_t>(wav.samples[2 * i] | (wav.samples[2 * i + 1] << 8));
    if (!converter.Valid() || !converter.Put(in.data(), frames)) return false;
    converter.Flush();
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(frames) * SoundDevice::kSampleRate / rate * channels);
    std::vector<std::int16_t> piece(4096 * static_cast<std::size_t>(channels));
    while (const int got = converter.Get(piece.data(), 4096))
        out.insert(out.end(), piece.begin(), piece.begin() + got * channels);
    wav.samples.resize(out.size() * 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(out[i]);
        wav.samples[2 * i] = static_cast<std::uint8_t>(v);
        wav.samples[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    wav.format.samplesPerSec = SoundDevice::kSampleRate;
    return true;
}

}  // namespace

CStaticSound::~CStaticSound() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
    if (stepping_ && device_ != nullptr) device_->RemoveWork(this);
    Drop();
}

void CStaticSound::SetDevice(SoundDevice* device) {
    device_ = device;
}

bool CStaticSound::Load(const std::string& path) {
    Stop();
    Drop();
    loadFailure_.clear();
    if (device_ == nullptr || !device_->Created()) {
        loadFailure_ = "no sound device";
        return false;
    }
    std::string why;
    const auto resolved = platform::ResolveGamePath(path, &why);
    if (!resolved) {
        loadFailure_ = why;
        return false;
    }
    platform::FileRead file = platform::ReadRegularFile(resolved->path, kMaxWavFileBytes);
    if (file.status != platform::FileStatus::Ok) {
        loadFailure_ = file.why.empty() ? "the file could not be read" : file.why;
        return false;
    }
    audio::WavSound wav;
    if (!audio::ReadWav(file.bytes, wav, why)) {
        loadFailure_ = why;
        return false;
    }
    if (const std::uint64_t bytes = DeviceBytes(wav); bytes > kMaxSoundBytes) {
        loadFailure_ = "the sound would take " + std::to_string(bytes) + " bytes at " +
                       std::to_string(SoundDevice::kSampleRate) + " Hz, more than the " +
                       std::to_string(kMaxSoundBytes) + " an effect may take";
        return false;
    }
    if (wav.cut)
        app::gLog.Line(1, "CStaticSound::Load", 0,
                       path + ": the data chunk says " + std::to_string(wav.declaredBytes) +
                           " bytes but the file ends before; playing the " +
                           std::to_string(wav.samples.size()) + " bytes there");
    audio::ConvertTo16Bit(wav);
    if (!ToDeviceRate(wav)) {
        loadFailure_ =
            "the rate " + std::to_string(wav.format.samplesPerSec) + " Hz cannot be converted";
        return false;
    }
    auto buffer = std::make_unique<audio::SoundBuffer>(
        wav.format.channels, static_cast<std::uint32_t>(wav.samples.size()));
    buffer->Write(0, wav.samples.data(), static_cast<std::uint32_t>(wav.samples.size()));
    if (!device_->SoundMixer().Add(buffer.get())) {
        loadFailure_ = "no free mixer slot";
        return false;
    }
    buffer_ = std::move(buffer);
    name_ = path;
    progress_.store(0.0F);
    return true;
}

bool CStaticSound::Play(bool loop) {
    if (!buffer_) return false;
    EndFadeWork();
    fading_.store(0);
    buffer_->Stop();
    buffer_->SetPosition(0);
    buffer_->Play(loop);
    const int attenuation = audio::AttenuationOf(volume_.load(), 0.0F);
    attenuation_.store(static_cast<float>(attenuation));
    buffer_->SetAttenuation(attenuation);
    loop_ = loop;
    progress_.store(0.0F);
    playing_.store(true);
    return true;
}

bool CStaticSound::Stop() {
    if (!buffer_) return false;
    if (playing_.load() && fading_.load() != 0) {
        progress_.store(100.0F);
        if (running_.load() && !stepping_) {
            running_.store(false);
            // The wait cannot fail here; a timeout is only waited out.
            fadeEnded_.Wait(2000);
        }
    }
    EndFadeWork();
    buffer_->Stop();
    playing_.store(false);
    fading_.store(0);
    return true;
}

void CStaticSound::FadeOut(int type) {
    if (!playing_.load() || fading_.load() != 0 || !buffer_ || device_ == nullptr) return;
    // Another type keeps the step of the last fade.
    if (type == 0) step_.store(8);
    if (type == 1) step_.store(3);
    if (type == 2) step_.store(1);
    EndFadeWork();
    fading_.store(1);
    running_.store(true);
    lastTick_.store(device_->Now());
    fadeEnded_.Reset();
    if (device_->Stepped()) {
        stepping_ = true;
        device_->AddWork(this);
    } else {
        thread_ = std::thread(&CStaticSound::ThreadMain, this);
    }
}

void CStaticSound::SetVolume(int value) {
    volume_.store(static_cast<float>(std::clamp(value, 0, 98) + 1));
    if (buffer_ && playing_.load()) {
        const int attenuation = audio::AttenuationOf(volume_.load(), progress_.load());
        attenuation_.store(static_cast<float>(attenuation));
        buffer_->SetAttenuation(attenuation);
    }
}

// A later fade continues from the progress this leaves.
void CStaticSound::SetVolumePercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    progress_.store(static_cast<float>(100 - percent));
    if (buffer_) {
        const int attenuation = audio::AttenuationOf(volume_.load(), progress_.load());
        attenuation_.store(static_cast<float>(attenuation));
        buffer_->SetAttenuation(attenuation);
    }
}

std::string CStaticSound::Name() const {
    return buffer_ ? name_ : std::string();
}

void CStaticSound::Unload() {
    Stop();
    Drop();
}

void CStaticSound::Step() {
    if (FadeTick()) return;
    device_->RemoveWork(this);
    stepping_ = false;
}

void CStaticSound::ThreadMain() {
    while (running_.load() && FadeTick()) std::this_thread::sleep_for(std::chrono::milliseconds(8));
    running_.store(false);
    fadeEnded_.Set();
}

// One check of the fade: every 33 ms the next attenuation, and past 99 the
// end: the sound stops and no longer counts as playing.
bool CStaticSound::FadeTick() {
    const std::uint32_t now = device_->Now();
    if (now - lastTick_.load() <= kFadeTickMs) return true;
    if (fading_.load() == 0) {
        running_.store(false);
        return false;
    }
    if (progress_.load() > 99.0F) {
        buffer_->Stop();
        fading_.store(0);
        attenuation_.store(-10000.0F);
        playing_.store(false);
        running_.store(false);
        return false;
    }
    const int attenuation = audio::AttenuationOf(volume_.load(), progress_.load());
    attenuation_.store(static_cast<float>(attenuation));
    progress_.store(progress_.load() + static_cast<float>(step_.load()));
    buffer_->SetAttenuation(attenuation);
    lastTick_.store(now);
    return true;
}

// Ends the fade's thread or stepped work, whichever runs.
void CStaticSound::EndFadeWork() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
    if (stepping_) {
        device_->RemoveWork(this);
        stepping_ = false;
    }
}

void CStaticSound::Drop() {
    if (buffer_ && device_ != nullptr) device_->SoundMixer().Remove(buffer_.get());
    buffer_.reset();
}

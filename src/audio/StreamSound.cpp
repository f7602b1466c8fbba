#include "audio/StreamSound.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/GameFiles.h"

namespace {

// What the decoding thread asks of the decoder at a time.
constexpr std::size_t kPieceBytes = 4096;
// A looping stream that rewinds this often in a row without giving a sample
// is empty: it ends instead of spinning.
constexpr int kMaxEmptyRewinds = 2;

// Messages for a debugger, as the thread hand-overs report them.
void DebugMessage(const char* text) {
    std::fputs(text, stderr);
}

void SleepFor(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct FadeShape {
    int step;
    int interval;
};

// Fade types 0..3: step per tick and tick interval in ms.
constexpr FadeShape kFades[] = {{5, 33}, {2, 33}, {1, 33}, {15, 6}};

}  // namespace

CStreamSound::~CStreamSound() {
    quit_.store(true);
    JoinThread();
    if (stepping_ && device_ != nullptr) device_->RemoveWork(this);
    ReleaseFile();
}

int CStreamSound::SetDevice(SoundDevice* device) {
    if (device == nullptr) return -1;
    if (!IsPlaying()) {
        JoinThread();
        ReleaseFile();
    }
    device_ = device;
    volume_.store(99.0F);
    return 0;
}

int CStreamSound::Load(const std::string& path) {
    loadFailure_.clear();
    if (device_ == nullptr || !device_->Created()) {
        loadFailure_ = "no sound device";
        return kRefused;
    }
    if (IsPlaying()) {
        loadFailure_ = "the stream is playing";
        return kRefused;
    }
    JoinThread();
    ReleaseFile();
    std::string why;
    const auto resolved = platform::ResolveGamePath(path, &why);
    std::error_code ec;
    if (!resolved) {
        loadFailure_ = why;
        return kRefused;
    }
    if (!resolved->exists || !std::filesystem::is_regular_file(resolved->path, ec)) {
        loadFailure_ = resolved->exists ? "not a regular file" : "the file is missing";
        return kRefused;
    }
    if (!decoder_.Open(resolved->path.string(), why)) {
        loadFailure_ = why;
        return kRefused;
    }
    const std::int64_t rate = decoder_.Rate();
    channels_ = decoder_.Channels();
    if (channels_ < 1 || channels_ > 2 || rate < audio::kMinSourceRate ||
        rate > audio::kMaxSourceRate) {
        loadFailure_ = "a stream of " + std::to_string(channels_) + " channels at " +
                       std::to_string(rate) + " Hz is not played";
        decoder_.Close();
        return kRefused;
    }
    if (rate != SoundDevice::kSampleRate) {
        converter_ = std::make_unique<audio::PcmConverter>(channels_, static_cast<int>(rate));
        if (!converter_->Valid()) {
            loadFailure_ = "the rate " + std::to_string(rate) + " Hz cannot be converted";
            ReleaseFile();
            return kRefused;
        }
    }
    path_ = path;
    const auto slash = path.find_last_of('\\');
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);

    // Two seconds at the device rate; the thread refills one half at a time.
    const auto frameBytes = static_cast<std::uint32_t>(channels_ * 2);
    bufferBytes_ = 2 * SoundDevice::kSampleRate * frameBytes;
    buffer_ = std::make_unique<audio::SoundBuffer>(channels_, bufferBytes_);
    if (!device_->SoundMixer().Add(buffer_.get())) {
        loadFailure_ = "no free mixer slot";
        buffer_.reset();
        return kNoBuffer;
    }
    const audio::SoundBuffer::Notification marks[] = {{0, &notifyStart_},
                                                      {bufferBytes_ / 2, &notifyHalf_}};
    buffer_->SetNotifications(marks, 2);
    // Room for one second and whatever one decoded piece becomes at the
    // device rate, so a refill never has to grow it.
    const std::size_t pieceFrames = kPieceBytes / frameBytes;
    const std::size_t converted =
        pieceFrames * SoundDevice::kSampleRate / static_cast<std::size_t>(rate) + 1024;
    staging_.assign(bufferBytes_ + converted * frameBytes, 0);
    piece_.assign(kPieceBytes, 0);
    staged_ = 0;
    return kLoaded;
}

bool CStreamSound::Play(bool loop) {
    if (fading_.load() || IsPlaying() || !decoder_.IsOpen() || !buffer_) return false;
    JoinThread();
    progress_.store(0.0F);
    fading_.store(false);
    fadeComputed_.store(false);
    attenuation_.store(0.0F);
    loop_.store(loop);
    buffer_->Stop();
    buffer_->Clear();
    buffer_->SetPosition(0);
    notifyStart_.Reset();
    notifyHalf_.Reset();
    stopDone_.Reset();
    firstFill_ = true;
    endHalf_ = -1;
    decodeEnded_ = false;
    emptyRewinds_ = 0;
    staged_ = 0;
    appliedVolume_ = -1.0F;
    state_.store(1);
    if (device_->Stepped()) {
        // A stepped run does the first fill now and the later passes in the
        // device's pump, after each few milliseconds of mixed sound.
        Pass();
        if (IsPlaying()) {
            stepping_ = true;
            device_->AddWork(this);
        }
    } else {
        quit_.store(false);
        thread_ = std::thread(&CStreamSound::ThreadMain, this);
        if (!threadStarted_.Wait(2000)) DebugMessage("Create Thread timeout.\n");
    }
    started_.store(true);
    return true;
}

void CStreamSound::Stop() {
    if (IsPlaying()) {
        started_.store(false);
        if (stepping_) {
            // The pass would end the stream at its next fade tick; a stepped
            // run has no one to wait for, so it ends here.
            Finish(true);
            stopDone_.Reset();
            return;
        }
        progress_.store(99.0F);
        if (!fading_.load()) {
            step_.store(100);
            // Due at once: the thread ends the stream at its next pass.
            lastTick_.store(device_->Now() - static_cast<std::uint32_t>(interval_.load()) - 1);
            fading_.store(true);
        }
        // Bounded: a timeout leaves the stream playing (its thread still owns
        // it). Polled, so a stream that ends by itself meanwhile, which sets
        // no event, is not waited out. The wait itself cannot fail here, so
        // "Stop failed." is never due.
        for (int waited = 0; waited < 2000 && IsPlaying(); waited += 10) stopDone_.Wait(10);
        stopDone_.Reset();
        if (!IsPlaying()) JoinThread();
        return;
    }
    JoinThread();
    ReleaseFile();
    state_.store(0);
    fading_.store(false);
    attenuation_.store(-10000.0F);
}

void CStreamSound::FadeOut(int type) {
    if (fading_.load() || type < 0 || type > 3) return;
    started_.store(false);
    step_.store(kFades[type].step);
    interval_.store(kFades[type].interval);
    progress_.store(0.0F);
    lastTick_.store(device_ != nullptr ? device_->Now() : 0);
    fading_.store(true);
}

void CStreamSound::SetVolume(int value) {
    float volume = 1.0F;
    if (value >= 99)
        volume = 100.0F;
    else if (value >= 0)
        volume = static_cast<float>(value + 1);
    volume_.store(volume);
}

void CStreamSound::SetDuck(int attenuation) {
    duck_.store(audio::ClampAttenuation(attenuation));
}

std::string CStreamSound::Name() const {
    return name_;
}

std::string CStreamSound::DecodeFailure() const {
    return IsPlaying() ? std::string() : lastFailure_;
}

void CStreamSound::Step() {
    Pass();
}

void CStreamSound::ThreadMain() {
    threadStarted_.Set();
    while (!quit_.load()) {
        const PassResult result = Pass();
        if (result == PassResult::Ended) return;
        SleepFor(result == PassResult::Idle ? 8 : 1);
    }
}

// One pass of the decoding loop: which half is free, the fade tick, then a
// refill or a volume update.
CStreamSound::PassResult CStreamSound::Pass() {
    int target = -1;
    if (firstFill_) {
        target = 0;
    } else if (notifyStart_.Wait(0)) {
        // The cursor has entered the first half: the second is free.
        if (endHalf_ == 1) {
            Finish(false);
            return PassResult::Ended;
        }
        target = 1;
    } else if (notifyHalf_.Wait(0)) {
        if (endHalf_ == 0) {
            Finish(false);
            return PassResult::Ended;
        }
        target = 0;
    }

    const std::uint32_t now = device_->Now();
    if (fading_.load() && now - lastTick_.load() > static_cast<std::uint32_t>(interval_.load())) {
        const int attenuation = audio::AttenuationOf(volume_.load(), progress_.load());
        attenuation_.store(static_cast<float>(attenuation));
        fadeComputed_.store(true);
        progress_.store(progress_.load() + static_cast<float>(step_.load()));
        buffer_->SetAttenuation(audio::ClampAttenuation(attenuation + duck_.load()));
        lastTick_.store(now);
        if (progress_.load() > 99.0F) {
            Finish(true);
            return PassResult::Ended;
        }
    }

    if (target < 0) {
        if (volume_.load() != appliedVolume_ || duck_.load() != appliedDuck_) ApplyVolume();
        return PassResult::Idle;
    }
    Refill(target);
    if (firstFill_) {
        ApplyVolume();
        buffer_->Play(true);
        firstFill_ = false;
    }
    return PassResult::Refilled;
}

void CStreamSound::ApplyVolume() {
    const float volume = volume_.load();
    const float progress = fadeComputed_.load() ? progress_.load() : 0.0F;
    const int duck = duck_.load();
    buffer_->SetAttenuation(audio::ClampAttenuation(audio::AttenuationOf(volume, progress) + duck));
    appliedVolume_ = volume;
    appliedDuck_ = duck;
}

// Fills one half of the buffer from the staging buffer, decoding until it
// holds more than a half. A looping stream decodes on from its first sample
// into the same half, so the seam has no gap; a one-shot stream marks the
// half that holds its end and pads it with silence.
void CStreamSound::Refill(int half) {
    const std::size_t halfBytes = bufferBytes_ / 2;
    const auto offset = static_cast<std::uint32_t>(half * halfBytes);
    if (endHalf_ >= 0 || state_.load() != 1) {
        staged_ = 0;
        StageZeros(halfBytes);
    } else {
        while (staged_ <= halfBytes && !decodeEnded_) {
            if (DecodeMore()) continue;
            if (loop_.load() && emptyRewinds_ < kMaxEmptyRewinds && decoder_.Rewind()) {
                ++emptyRewinds_;
                continue;
            }
            decodeEnded_ = true;
            if (converter_) {
                converter_->Flush();
                DrainConverter();
            }
        }
        if (decodeEnded_ && staged_ <= halfBytes) {
            endHalf_ = half;
            StageZeros(halfBytes - staged_);
        }
    }
    buffer_->Write(offset, staging_.data(), static_cast<std::uint32_t>(halfBytes));
    staged_ -= halfBytes;
    std::memmove(staging_.data(), staging_.data() + halfBytes, staged_);
}

// Decodes one piece into the staging buffer; false at the end of the stream
// or when decoding has failed.
bool CStreamSound::DecodeMore() {
    const std::size_t got = decoder_.Read(piece_.data(), piece_.size());
    if (got == 0) return false;
    emptyRewinds_ = 0;
    if (!converter_) {
        std::memcpy(staging_.data() + staged_, piece_.data(), got);
        staged_ += got;
        return true;
    }
    const int frameBytes = channels_ * 2;
    if (!converter_->Put(reinterpret_cast<const std::int16_t*>(piece_.data()),
                         static_cast<int>(got) / frameBytes))
        return false;
    DrainConverter();
    return true;
}

void CStreamSound::DrainConverter() {
    const int frameBytes = channels_ * 2;
    const int room = static_cast<int>((staging_.size() - staged_) / frameBytes);
    const int got =
        converter_->Get(reinterpret_cast<std::int16_t*>(staging_.data() + staged_), room);
    staged_ += static_cast<std::size_t>(got * frameBytes);
}

void CStreamSound::StageZeros(std::size_t bytes) {
    bytes = std::min(bytes, staging_.size() - staged_);
    std::memset(staging_.data() + staged_, 0, bytes);
    staged_ += bytes;
}

// The stream is over: by its end, a fade or Stop. Runs on the decoding pass.
void CStreamSound::Finish(bool signalStopDone) {
    if (buffer_) buffer_->Stop();
    ReleaseFile();
    fading_.store(false);
    attenuation_.store(-10000.0F);
    if (stepping_) {
        device_->RemoveWork(this);
        stepping_ = false;
    }
    state_.store(0);
    if (signalStopDone) stopDone_.Set();
}

void CStreamSound::ReleaseFile() {
    lastFailure_ = decoder_.Failure();
    decoder_.Close();
    converter_.reset();
    if (buffer_ && device_ != nullptr) device_->SoundMixer().Remove(buffer_.get());
    buffer_.reset();
    staging_.clear();
    staging_.shrink_to_fit();
    staged_ = 0;
}

void CStreamSound::JoinThread() {
    if (thread_.joinable()) thread_.join();
}

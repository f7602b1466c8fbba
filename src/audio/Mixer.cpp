/*
 * Holds the audio thread's side of playback. AutoResetEvent wakes one waiting thread, and the
 * attenuation helpers turn hundredths of a decibel into linear gain. SoundBuffer keeps samples,
 * cursor and settings in atomics that other threads write while MixInto reads them. Mixer sums
 * every playing buffer in its slots into 16-bit stereo. Control runs from Mixer::Mix through
 * SoundBuffer::MixInto and Notify to AutoResetEvent::Set, so events fire on the audio thread as
 * their frames are mixed.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace audio {

void AutoResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool AutoResetEvent::Wait(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // A poll never sleeps: a zero wait on the condition variable would still
    // give the thread up to the scheduler.
    if (!set_ && timeoutMs > 0)
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
    // The flag is checked again under the lock whether the wait was woken, timed out or skipped. A
    // true result consumes the flag, so each Set releases only one waiter.
    if (!set_) return false;
    set_ = false;
    return true;
}

int ClampAttenuation(int attenuation) {
    return std::clamp(attenuation, -10000, 0);
}

float GainOfAttenuation(int attenuation) {
    // Dividing by 2000 makes -2000 a gain of 0.1 and -10000 a gain of 0.00001.
    return static_cast<float>(std::pow(10.0, ClampAttenuation(attenuation) / 2000.0));
}

int AttenuationOf(float volume, float fadeProgress) {
    const double share =
        static_cast<double>(volume) / 100.0 * (100.0 - static_cast<double>(fadeProgress)) / 100.0;
    // The negated comparison sends a NaN share, as well as a zero or negative one, to full
    // attenuation instead of taking the log of it.
    if (!(share > 0.0)) return -10000;
    const double value = std::trunc(2000.0 * std::log(share));
    return static_cast<int>(std::clamp(value, -10000.0, 0.0));
}

// Any channel count other than 1 becomes 2, and bytes round down to whole frames: 10 bytes of
// stereo hold 2 frames. frames_ reads channels_, so it relies on channels_ being declared first.
SoundBuffer::SoundBuffer(int channels, std::uint32_t bytes)
    : channels_(channels == 1 ? 1 : 2),
      frames_(bytes / static_cast<std::uint32_t>(channels_ * 2)),
      samples_(std::make_unique<std::atomic<std::int16_t>[]>(static_cast<std::size_t>(frames_) *
                                                             channels_)) {
    Clear();
}

std::uint32_t SoundBuffer::Write(std::uint32_t offset, const void* data, std::uint32_t bytes) {
    const std::uint32_t total = Bytes();
    if (offset >= total) return 0;
    const std::uint32_t first = offset / 2;
    // An odd offset starts at the sample containing it, and a trailing odd byte is dropped. With 8
    // bytes in the buffer, offset 4 and 7 bytes copy 2 samples and return 4.
    const std::uint32_t count = std::min(bytes, total - offset) / 2;
    const auto* src = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint16_t>(src[2 * i] | (src[2 * i + 1] << 8));
        samples_[first + i].store(static_cast<std::int16_t>(v), std::memory_order_relaxed);
    }
    return count * 2;
}

void SoundBuffer::Clear() {
    const std::size_t n = static_cast<std::size_t>(frames_) * channels_;
    for (std::size_t i = 0; i < n; ++i) samples_[i].store(0, std::memory_order_relaxed);
}

std::int16_t SoundBuffer::Sample(std::uint32_t index) const {
    return samples_[index].load(std::memory_order_relaxed);
}

void SoundBuffer::Play(bool loop) {
    looping_.store(loop, std::memory_order_relaxed);
    // An empty buffer never starts, which keeps MixInto from making zero-length passes. The
    // release store pairs with the acquire load in Playing.
    if (frames_ > 0) playing_.store(true, std::memory_order_release);
}

void SoundBuffer::Stop() {
    playing_.store(false, std::memory_order_release);
}

std::uint32_t SoundBuffer::Position() const {
    return cursor_.load(std::memory_order_relaxed) * static_cast<std::uint32_t>(BlockAlign());
}

void SoundBuffer::SetPosition(std::uint32_t offset) {
    const std::uint32_t frame = offset / static_cast<std::uint32_t>(BlockAlign());
    // Rounds down to a whole frame; an offset past the end rewinds to 0 instead of failing.
    cursor_.store(frame < frames_ ? frame : 0, std::memory_order_relaxed);
}

void SoundBuffer::SetAttenuation(int attenuation) {
    const int clamped = ClampAttenuation(attenuation);
    attenuation_.store(clamped, std::memory_order_relaxed);
    // The gain is stored here so that MixInto never calls pow on the audio thread.
    gain_.store(GainOfAttenuation(clamped), std::memory_order_relaxed);
}

bool SoundBuffer::SetNotifications(const Notification* positions, int count) {
    if (Playing() || count < 0 || count > kMaxNotifications) return false;
    for (int i = 0; i < count; ++i) {
        if (positions[i].offset >= Bytes()) return false;
    }
    // Every offset is checked before anything changes. The count drops to 0 while the entries are
    // rewritten, then a release store publishes the new count; it pairs with the acquire load in
    // Notify.
    notificationCount_.store(0, std::memory_order_release);
    for (int i = 0; i < count; ++i) {
        notifyFrame_[i].store(positions[i].offset / static_cast<std::uint32_t>(BlockAlign()),
                              std::memory_order_relaxed);
        notifyEvent_[i].store(positions[i].event, std::memory_order_relaxed);
    }
    notificationCount_.store(count, std::memory_order_release);
    return true;
}

// Sets the events whose frame lies in [from, to): the frames mixed this step.
void SoundBuffer::Notify(std::uint32_t from, std::uint32_t to) {
    const int count = notificationCount_.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t frame = notifyFrame_[i].load(std::memory_order_relaxed);
        AutoResetEvent* event = notifyEvent_[i].load(std::memory_order_relaxed);
        if (frame >= from && frame < to && event != nullptr) event->Set();
    }
}

void SoundBuffer::MixInto(float* acc, int frames) {
    const float gain = gain_.load(std::memory_order_relaxed);
    std::uint32_t pos = cursor_.load(std::memory_order_relaxed);
    if (pos >= frames_) pos = 0;
    int done = 0;
    while (done < frames && Playing()) {
        // Each pass mixes up to the end of the buffer. With 1000 frames, cursor 900 and 512 frames
        // asked, it mixes 100, wraps to 0 if looping, and then mixes the other 412.
        const auto n =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(frames - done, frames_ - pos));
        // Notifying from pos includes the start frame, so an offset of 0 fires whenever play
        // starts or wraps.
        Notify(pos, pos + n);
        float* o = acc + static_cast<std::ptrdiff_t>(done) * 2;
        if (channels_ == 1) {
            for (std::uint32_t i = 0; i < n; ++i) {
                const float s =
                    static_cast<float>(samples_[pos + i].load(std::memory_order_relaxed)) * gain;
                o[2 * i] += s;
                o[2 * i + 1] += s;
            }
        } else {
            for (std::uint32_t i = 0; i < 2 * n; ++i) {
                o[i] += static_cast<float>(samples_[2 * pos + i].load(std::memory_order_relaxed)) *
                        gain;
            }
        }
        done += static_cast<int>(n);
        pos += n;
        if (pos == frames_) {
            pos = 0;
            // A one-shot buffer rewinds and stops; the rest of acc keeps only what other buffers
            // add.
            if (!looping_.load(std::memory_order_relaxed)) {
                cursor_.store(0, std::memory_order_relaxed);
                Stop();
                return;
            }
        }
    }
    cursor_.store(pos, std::memory_order_relaxed);
}

bool Mixer::Add(SoundBuffer* buffer) {
    std::lock_guard lock(mutex_);
    // A buffer that is already present counts as added and does not take a second slot.
    if (std::find(slots_.begin(), slots_.end(), buffer) != slots_.end()) return true;
    auto free = std::find(slots_.begin(), slots_.end(), nullptr);
    if (free == slots_.end()) return false;
    *free = buffer;
    return true;
}

void Mixer::Remove(SoundBuffer* buffer) {
    std::lock_guard lock(mutex_);
    std::replace(slots_.begin(), slots_.end(), buffer, static_cast<SoundBuffer*>(nullptr));
}

void Mixer::Mix(std::int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    while (frames > 0) {
        const int n = std::min(frames, kChunkFrames);
        // acc_ holds 512 stereo frames, so larger requests are mixed in chunks. acc_ is cleared
        // before each chunk so every buffer adds onto silence.
        std::fill_n(acc_.begin(), n * 2, 0.0F);
        for (SoundBuffer* buffer : slots_) {
            if (buffer != nullptr && buffer->Playing()) buffer->MixInto(acc_.data(), n);
        }
        for (int i = 0; i < n * 2; ++i) {
            // Rounds to the nearest integer and clips to the 16-bit range, so sums that overflow
            // saturate instead of wrapping.
            out[i] = static_cast<std::int16_t>(std::clamp(std::lrint(acc_[i]), -32768L, 32767L));
        }
        out += static_cast<std::ptrdiff_t>(n) * 2;
        frames -= n;
    }
}

}  // namespace audio

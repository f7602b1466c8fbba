#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace audio {

// An event that wakes one waiter and then clears itself. The mixer sets it
// when a play cursor reaches a notification offset; a decoding thread waits
// on it or polls it with a zero timeout.
class AutoResetEvent {
  public:
    void Set();
    void Reset();
    // True when the event was set within timeoutMs (0 polls); clears it.
    bool Wait(int timeoutMs);

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
};

// Attenuation in hundredths of a decibel, clamped to -10000..0, as a linear
// gain: 10^(attenuation / 2000).
int ClampAttenuation(int attenuation);
float GainOfAttenuation(int attenuation);
// The attenuation of a volume v (1..100) reduced by a fade progress f
// (0..100): 2000 x ln(v / 100 x (100 - f) / 100), truncated, clamped. The
// natural logarithm: v = 100 gives 0, 31 gives -2342, 1 gives -9210.
int AttenuationOf(float volume, float fadeProgress);

// A sound buffer of 16-bit PCM at the device rate, one or two channels, with
// a play cursor. The main thread and a feeder thread write to it while the
// audio thread plays it; every shared field is atomic, so a feeder may refill
// the half the cursor is not in while the buffer plays. A feeder brings data
// of other rates to the device rate with a PcmConverter before writing it.
class SoundBuffer {
  public:
    static constexpr int kMaxNotifications = 4;

    SoundBuffer(int channels, std::uint32_t bytes);

    int Channels() const { return channels_; }
    int BlockAlign() const { return channels_ * 2; }
    std::uint32_t Bytes() const { return frames_ * static_cast<std::uint32_t>(BlockAlign()); }

    // Copies little-endian 16-bit samples to a byte offset; stops at the end
    // of the buffer. Returns the bytes written (whole samples only).
    std::uint32_t Write(std::uint32_t offset, const void* data, std::uint32_t bytes);
    void Clear();
    std::int16_t Sample(std::uint32_t index) const;  // interleaved index

    void Play(bool loop);
    void Stop();
    bool Playing() const { return playing_.load(std::memory_order_acquire); }
    bool Looping() const { return looping_.load(std::memory_order_relaxed); }
    std::uint32_t Position() const;  // play cursor in bytes
    void SetPosition(std::uint32_t offset);

    void SetAttenuation(int attenuation);
    int Attenuation() const { return attenuation_.load(std::memory_order_relaxed); }

    // Events set when the cursor reaches each byte offset, that is when the
    // frame there is mixed: once per pass, and also for the offset where play
    // starts (0 after a rewind). Replaces earlier positions;
    // false (and nothing changed) while playing, for too many positions or an
    // offset past the end.
    struct Notification {
        std::uint32_t offset;
        AutoResetEvent* event;
    };
    bool SetNotifications(const Notification* positions, int count);

  private:
    friend class Mixer;
    // Audio thread: adds up to `frames` frames into interleaved stereo.
    void MixInto(float* acc, int frames);
    void Notify(std::uint32_t from, std::uint32_t to);

    int channels_;
    std::uint32_t frames_;
    std::unique_ptr<std::atomic<std::int16_t>[]> samples_;
    std::atomic<bool> playing_{false};
    std::atomic<bool> looping_{false};
    std::atomic<std::uint32_t> cursor_{0};  // in frames
    std::atomic<int> attenuation_{0};
    std::atomic<float> gain_{1.0F};
    std::atomic<int> notificationCount_{0};
    std::array<std::atomic<std::uint32_t>, kMaxNotifications> notifyFrame_{};
    std::array<std::atomic<AutoResetEvent*>, kMaxNotifications> notifyEvent_{};
};

// Sums the playing buffers into interleaved 16-bit stereo at the device rate,
// clipping what overflows. Mix runs on the audio thread: it allocates nothing
// and reads no file. The slots are guarded by one mutex that Add and Remove
// hold only to store a pointer, and Mix for one pull; so the audio thread
// waits at most for a pointer store, and once Remove returns the audio
// thread no longer touches that buffer and its owner may free it.
class Mixer {
  public:
    static constexpr int kSlots = 64;  // music, 16 voices, 32 effects and spare

    bool Add(SoundBuffer* buffer);  // false when every slot is taken
    void Remove(SoundBuffer* buffer);
    void Mix(std::int16_t* out, int frames);

  private:
    static constexpr int kChunkFrames = 512;
    std::mutex mutex_;
    std::array<SoundBuffer*, kSlots> slots_{};
    std::array<float, kChunkFrames * 2> acc_{};
};

}  // namespace audio

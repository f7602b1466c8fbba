#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/Mixer.h"
#include "audio/OggDecoder.h"
#include "audio/PcmConverter.h"
#include "audio/SoundDevice.h"

// An Ogg Vorbis stream (music or a voice): a two-second buffer at the device
// rate that plays looping while a decoding pass refills the half the cursor
// has just left, one second at a time, from a staging buffer. The pass runs
// on the stream's own thread, or inside SoundDevice::Pump in stepped runs.
//
// Ownership: while the stream plays (state 1) the decoding pass owns the
// file, the decoder and the buffer; the main thread touches them only when
// the stream is stopped. Fields both sides use are atomic.
class CStreamSound final : private audio::SteppedWork {
  public:
    // Load results.
    static constexpr int kLoaded = 0;
    static constexpr int kRefused = -1;   // playing, missing file, not Ogg Vorbis
    static constexpr int kNoBuffer = -2;  // the buffer could not be made

    CStreamSound() = default;
    ~CStreamSound();
    CStreamSound(const CStreamSound&) = delete;
    CStreamSound& operator=(const CStreamSound&) = delete;

    // -1 for a null device, else 0; drops the buffer, volume 99.
    int SetDevice(SoundDevice* device);
    // `path` is a game path (Shift-JIS, backslashes) relative to the game
    // folder. Refused while playing; closes a previous file.
    int Load(const std::string& path);
    bool Play(bool loop);
    void Stop();
    void FadeOut(int type);  // 0..3
    void SetVolume(int value);
    // Lowers the stream by `attenuation` hundredths of a decibel (0 or
    // less) on top of its volume and fade, as while speech plays over it.
    void SetDuck(int attenuation);
    bool IsPlaying() const { return state_.load() != 0; }
    std::string Name() const;

    float Volume() const { return volume_.load(); }
    bool Loop() const { return loop_.load(); }
    // Why the last Load was refused (ASCII, no file name); empty after success.
    const std::string& LoadFailure() const { return loadFailure_; }
    // Why the decoding of the current or last file stopped early; empty if it
    // did not. Read on the main thread once the stream has stopped.
    std::string DecodeFailure() const;
    int Attenuation() const { return static_cast<int>(attenuation_.load()); }

  private:
    enum class PassResult { Idle, Refilled, Ended };

    void Step() override;
    void ThreadMain();
    PassResult Pass();
    void Refill(int half);
    bool DecodeMore();
    void DrainConverter();
    void StageZeros(std::size_t bytes);
    void ApplyVolume();
    // Stops the buffer, closes the file and frees the buffer; state 0.
    void Finish(bool signalStopDone);
    void ReleaseFile();
    void JoinThread();

    SoundDevice* device_ = nullptr;
    std::unique_ptr<audio::SoundBuffer> buffer_;
    std::uint32_t bufferBytes_ = 0;
    int channels_ = 0;
    audio::OggDecoder decoder_;
    std::unique_ptr<audio::PcmConverter> converter_;
    std::vector<std::uint8_t> staging_;
    std::size_t staged_ = 0;
    std::vector<std::uint8_t> piece_;  // one decode of up to 4096 bytes
    std::thread thread_;
    bool stepping_ = false;

    audio::AutoResetEvent notifyStart_;
    audio::AutoResetEvent notifyHalf_;
    audio::AutoResetEvent threadStarted_;
    audio::AutoResetEvent stopDone_;

    std::atomic<bool> loop_{false};
    std::atomic<bool> started_{false};
    std::atomic<int> state_{0};
    std::atomic<bool> quit_{false};
    bool firstFill_ = false;
    int endHalf_ = -1;  // the half holding the last samples of a one-shot stream
    bool decodeEnded_ = false;
    int emptyRewinds_ = 0;
    std::string lastFailure_;

    std::string path_;
    std::string name_;
    std::string loadFailure_;
    std::atomic<float> attenuation_{0.0F};
    std::atomic<float> progress_{0.0F};
    std::atomic<int> step_{0};
    std::atomic<int> interval_{33};
    std::atomic<bool> fading_{false};
    std::atomic<bool> fadeComputed_{false};
    std::atomic<float> volume_{99.0F};
    float appliedVolume_ = -1.0F;
    std::atomic<int> duck_{0};
    int appliedDuck_ = 0;
    std::atomic<std::uint32_t> lastTick_{0};
};

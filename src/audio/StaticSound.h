#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "audio/Mixer.h"
#include "audio/SoundDevice.h"

// A WAV sound held whole in one buffer (an effect or a system sound), played
// once or looping, with a fade-out that ticks every 33 ms on its own thread
// (inside SoundDevice::Pump in stepped runs).
class CStaticSound final : private audio::SteppedWork {
  public:
    CStaticSound() = default;
    ~CStaticSound();
    CStaticSound(const CStaticSound&) = delete;
    CStaticSound& operator=(const CStaticSound&) = delete;

    void SetDevice(SoundDevice* device);
    // `path` is a game path (Shift-JIS, backslashes). Stops the sound and
    // drops the old one first. False with LoadFailure() set on refusal.
    bool Load(const std::string& path);
    bool Play(bool loop);
    bool Stop();
    void FadeOut(int type);  // 0, 1, 2
    void SetVolume(int value);
    void SetVolumePercent(int percent);
    bool IsPlaying() const { return buffer_ != nullptr && playing_.load(); }
    std::string Name() const;
    // Stops the sound and frees its buffer (shutdown).
    void Unload();

    float Volume() const { return volume_.load(); }
    bool Looping() const { return loop_; }
    bool Fading() const { return fading_.load() != 0; }
    int Attenuation() const { return static_cast<int>(attenuation_.load()); }
    // Why the last Load failed (ASCII, no file name); empty after success.
    const std::string& LoadFailure() const { return loadFailure_; }

  private:
    void Step() override;
    void ThreadMain();
    // One check of the fade; false when the fade has ended.
    bool FadeTick();
    void EndFadeWork();
    void Drop();

    SoundDevice* device_ = nullptr;
    std::unique_ptr<audio::SoundBuffer> buffer_;
    std::string name_;
    std::string loadFailure_;
    std::atomic<float> volume_{99.0F};
    bool loop_ = false;
    std::atomic<bool> playing_{false};
    std::atomic<float> attenuation_{0.0F};
    std::atomic<float> progress_{0.0F};
    std::atomic<int> step_{8};
    std::atomic<int> fading_{0};
    std::atomic<bool> running_{false};
    std::atomic<std::uint32_t> lastTick_{0};
    audio::AutoResetEvent fadeEnded_;
    std::thread thread_;
    bool stepping_ = false;
};

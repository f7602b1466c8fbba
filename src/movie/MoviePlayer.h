#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/Mixer.h"
#include "audio/SoundDevice.h"
#include "movie/MovieDecoder.h"
#include "movie/MovieTexture.h"

class RenderDevice;

// One movie: opened (stopped), running after Run, completed when its last
// picture and sound are over. A decoding thread demuxes and decodes ahead
// into a bounded queue of pictures (kMaxFrames, as Y, U, V planes) and of
// sound (at most kMaxAudioMs); the main thread's Update uploads the picture
// due at the movie's clock into the double-buffered textures. The sound is
// fed into a two-second buffer of the mixer, refilled a half at a time when
// the play cursor enters the other half, as a music stream is.
//
// The clock: samples the mixer has played from the movie's buffer when
// there is sound; the game clock when there is none. On a stepped sound
// device (deterministic runs) it is the device's pumped time, and the main
// thread and the sound refill wait for the decoding thread to catch up, so
// every run shows the same pictures in the same frames and mixes the same
// samples.
class MoviePlayer final : private audio::SteppedWork {
  public:
    static constexpr int kMaxFrames = 3;
    static constexpr int kMaxAudioMs = 3000;
    // Compressed video held while the sound is decoded ahead of the pictures.
    static constexpr std::size_t kMaxQueuedVideoBytes = 16u << 20;

    MoviePlayer();
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Opens a file on disk. `sound` may be null or not created: the movie
    // then plays silently. `volume` is clamped to 0..99 and raised by one.
    // A failure is logged and shown in a message box naming its step; the
    // player then holds nothing and is "no movie".
    bool Open(RenderDevice* device, SoundDevice* sound, const std::string& path, bool withAudio,
              float volume);
    // The same from bytes in memory.
    bool OpenMemory(RenderDevice* device, SoundDevice* sound, std::vector<std::uint8_t> bytes,
                    bool withAudio, float volume);
    bool Opened() const { return opened_; }
    const movie::OpenFailure& Failure() const { return failure_; }

    // Starts the decoding, the sound and the clock.
    void Run();
    bool Running() const { return running_; }
    // Main thread, once per frame: shows the picture due now.
    void Update();
    // The picture to draw (its Y, U, V plane textures); all null before the
    // player has textures.
    YuvPlanes CurrentPicture() const { return texture_.Current(); }
    // -1 once, when the movie has completed (the player stops); else 0.
    int CheckCompleted();

    // The used part of the textures: video size / texture size.
    float UMax() const { return umax_; }
    float VMax() const { return vmax_; }
    int VideoWidth() const { return decoder_.Width(); }
    int VideoHeight() const { return decoder_.Height(); }
    int TextureWidth() const { return texture_.TextureWidth(); }
    int TextureHeight() const { return texture_.TextureHeight(); }
    bool HasSound() const { return buffer_ != nullptr; }
    // The movie's attenuation in hundredths of a decibel.
    int Attenuation() const { return attenuation_; }
    // Milliseconds of the movie played (0 before Run).
    std::uint32_t ClockMs();
    // Pictures uploaded so far, and the time of the one on show (-1: none).
    int FramesShown() const { return framesShown_; }
    std::int64_t ShownPts() const { return shownPts_; }

    // 2000 x ln(v / 100) for the volume v = clamp(volume, 0, 99) + 1,
    // truncated: 0 at 99, -9210 at 0.
    static int AttenuationOfVolume(float volume);

  private:
    struct Frame {
        std::int64_t ptsMs = 0;
        std::vector<std::uint8_t> pixels;
    };

    bool Finish(RenderDevice* device, SoundDevice* sound, bool withAudio, float volume,
                const std::string& name);
    void Fail(const movie::OpenFailure& failure, const std::string& name);
    void Stop();
    void DecodeLoop();
    bool DecodeStep(std::vector<std::int16_t>* pcm);
    // Waits (blocking runs only) until the queue says whether a picture is
    // due at `now`; returns the newest due one, if any.
    bool TakeDueFrame(std::int64_t now, Frame* out);
    // Up to `frames` stereo frames of sound; a blocking run waits until the
    // decoder has them, has ended or cannot go on.
    std::size_t TakeAudio(std::int16_t* out, std::size_t frames, bool wait);

    // The sound refill: a pass after each few ms of sound.
    void Step() override;
    void FeedLoop();
    void FeedPass();
    void RefillHalf(int half);

    movie::MovieDecoder decoder_;
    std::vector<std::uint8_t> memory_;
    CMovieTexture texture_;
    SoundDevice* sound_ = nullptr;
    movie::OpenFailure failure_;
    bool opened_ = false;
    bool running_ = false;
    bool completed_ = false;
    bool blocking_ = false;
    float umax_ = 1.0f;
    float vmax_ = 1.0f;
    int attenuation_ = 0;

    // Shared with the decoding thread, under mutex_.
    std::thread decodeThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame> frames_;
    std::vector<std::vector<std::uint8_t>> freeBuffers_;
    std::vector<std::int16_t> audio_;  // interleaved stereo at 44100 Hz
    bool quit_ = false;
    bool decodeEnded_ = false;    // every picture is in frames_
    bool soundEnded_ = false;     // every sample is in audio_
    bool stalled_ = false;        // the decoder waits for room
    std::uint64_t consumed_ = 0;  // counts what the consumers took
    std::uint64_t stalledAt_ = 0;
    // The decoder waits for room and nothing was taken since it began to.
    bool StalledNow() const { return stalled_ && stalledAt_ == consumed_; }

    // Sound.
    std::unique_ptr<audio::SoundBuffer> buffer_;
    std::uint32_t halfFrames_ = 0;
    std::vector<std::int16_t> half_;
    audio::AutoResetEvent notifyStart_;
    audio::AutoResetEvent notifyHalf_;
    std::thread feedThread_;
    std::atomic<bool> feedQuit_{false};
    bool stepping_ = false;
    int endHalf_ = -1;  // the half that holds the last samples
    // Buffer frames written up to the movie's last sample, and the cursor's
    // laps as the refill has seen them: the sound is over when they are
    // played.
    std::uint64_t writtenFrames_ = 0;
    std::uint64_t feedLaps_ = 0;
    std::uint32_t feedCursor_ = 0;
    std::atomic<bool> soundDone_{false};

    // Clock and pictures.
    std::uint32_t startMs_ = 0;
    std::uint32_t lastCursor_ = 0;
    std::uint64_t laps_ = 0;
    std::uint32_t lastAudioMs_ = 0;
    std::uint32_t lastAudioWall_ = 0;
    bool audioClockStarted_ = false;
    Frame pending_;
    std::int64_t shownPts_ = -1;
    int framesShown_ = 0;
};

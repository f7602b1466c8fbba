/*
 * Plays one opened movie by running a decoding thread that fills a queue of pictures and a queue
 * of sound samples, which the game's calls drain. Update shows each picture whose time has come,
 * and a feeder refills a looping sound buffer one half at a time; the feeder is a thread, or the
 * work of a stepped sound device. Open or OpenMemory opens the decoder and Finish makes the
 * texture and the optional sound buffer; Run then starts the threads, Update and CheckCompleted
 * are polled, and Stop joins and releases everything. The queues and flags are shared under mutex_
 * and changed_, and the counter consumed_ wakes a stalled decoder whenever a consumer takes
 * anything. In blocking mode the consumers wait for the decoder, so what they get does not depend
 * on thread timing.
 */
#include "movie/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/Log.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace {

// One frame of sound is kChannels * 2 = 4 bytes, the divisor used for every cursor.
constexpr int kChannels = 2;
// kBufferFrames is therefore 88200 frames (352800 bytes), and each half is one second.
constexpr int kRate = movie::MovieDecoder::kAudioRate;
// The sound buffer: two seconds, refilled one half at a time.
constexpr std::uint32_t kBufferFrames = 2 * kRate;
// A feeding thread polls the buffer's notifications this often.
constexpr int kFeedPollMs = 8;
// With a sound card the refill waits at most this long for the decoder;
// what is missing then plays as silence.
constexpr int kFeedWaitMs = 500;
// A movie whose sound never reports its end still completes this long after
// its last picture.
constexpr std::int64_t kSoundGraceMs = 3000;

// The message box of each step that can fail, as the player is told.
const char* MessageOfStep(const std::string& step) {
    // A step not listed, such as "texture", gets the general message. The code prints as the hex
    // of its unsigned value.
    if (step == "open") return "Could not open the movie file!  hr=0x%x";
    if (step == "stream info") return "Could not read the streams of the movie!  hr=0x%x";
    if (step == "no video stream") return "The movie has no MPEG video stream!  hr=0x%x";
    if (step == "size") return "The movie picture is too large!  hr=0x%x";
    if (step == "decoder") return "Could not open the MPEG video decoder!  hr=0x%x";
    return "Could not open the movie!  hr=0x%x";
}

}  // namespace

MoviePlayer::MoviePlayer() = default;

// Stop joins the threads that use the decoder and texture before these are released.
MoviePlayer::~MoviePlayer() {
    Stop();
    texture_.Release();
    decoder_.Close();
}

// Clamps the volume to 0..99 and passes 1..100 on.
int MoviePlayer::AttenuationOfVolume(float volume) {
    return audio::AttenuationOf(std::clamp(volume, 0.0f, 99.0f) + 1.0f, 0.0f);
}

// Stop comes first because the decoding thread uses decoder_. Sound is used only with a created
// sound device.
bool MoviePlayer::Open(RenderDevice* device, SoundDevice* sound, const std::string& path,
                       bool withAudio, float volume) {
    Stop();
    // Cleared so that after a failed open, Run does nothing.
    opened_ = false;
    const bool sounding = withAudio && sound != nullptr && sound->Created();
    movie::OpenFailure why;
    if (!decoder_.OpenFile(path, sounding, &why)) {
        Fail(why, path);
        return false;
    }
    return Finish(device, sound, sounding, volume, path);
}

bool MoviePlayer::OpenMemory(RenderDevice* device, SoundDevice* sound,
                             std::vector<std::uint8_t> bytes, bool withAudio, float volume) {
    Stop();
    // The decoder is closed before memory_ is replaced, because it reads the old bytes in place;
    // memory_ keeps the bytes alive while the decoder is open.
    decoder_.Close();
    opened_ = false;
    memory_ = std::move(bytes);
    const bool sounding = withAudio && sound != nullptr && sound->Created();
    movie::OpenFailure why;
    if (!decoder_.OpenMemory(memory_.data(), memory_.size(), sounding, &why)) {
        Fail(why, "(memory)");
        return false;
    }
    return Finish(device, sound, sounding, volume, "(memory)");
}

bool MoviePlayer::Finish(RenderDevice* device, SoundDevice* sound, bool withAudio, float volume,
                         const std::string& name) {
    if (!texture_.SetMediaType(device, decoder_.Width(), decoder_.Height())) {
        // SetMediaType has shown its own box.
        failure_ = {"texture", 0, "the movie textures could not be made"};
        app::gLog.Line(2, "MoviePlayer::Open", 0,
                       "texture: " + failure_.detail + " (" + name + ")");
        decoder_.Close();
        return false;
    }
    umax_ = static_cast<float>(decoder_.Width()) / static_cast<float>(texture_.TextureWidth());
    vmax_ = static_cast<float>(decoder_.Height()) / static_cast<float>(texture_.TextureHeight());
    attenuation_ = AttenuationOfVolume(volume);
    sound_ = sound;
    // Blocking when the sound device steps or the virtual clock runs; consumers then wait for the
    // decoder rather than skip ahead.
    blocking_ = (sound != nullptr && sound->Created() && sound->Stepped()) ||
                platform::VirtualClockActive();
    // A movie without an audio stream plays silently, also when sound was
    // asked for (the original player refused to open such a movie).
    if (withAudio && decoder_.HasAudio()) {
        halfFrames_ = kBufferFrames / 2;
        buffer_ = std::make_unique<audio::SoundBuffer>(kChannels, kBufferFrames * kChannels * 2);
        // A full mixer leaves the movie silent instead of failing the open.
        if (!sound->SoundMixer().Add(buffer_.get())) {
            app::gLog.Line(2, "MoviePlayer::Open", 0, "no free mixer slot: the movie is silent");
            buffer_.reset();
        } else {
            // Marks at byte 0 and at the half (176400). FeedPass refills the half the cursor has
            // just left.
            const audio::SoundBuffer::Notification marks[] = {
                {0, &notifyStart_}, {halfFrames_ * kChannels * 2, &notifyHalf_}};
            buffer_->SetNotifications(marks, 2);
            buffer_->SetAttenuation(attenuation_);
            // Staging for one half, interleaved stereo.
            half_.assign(static_cast<std::size_t>(halfFrames_) * kChannels, 0);
        }
    }
    char line[160];
    std::snprintf(line, sizeof line, "%d x %d, %s", decoder_.Width(), decoder_.Height(),
                  buffer_ ? "with sound" : "silent");
    app::gLog.Line(1, "MoviePlayer::Open", 0, name + ": " + line);
    opened_ = true;
    return true;
}

// Records the failure, logs it and shows the message box for its step.
void MoviePlayer::Fail(const movie::OpenFailure& failure, const std::string& name) {
    failure_ = failure;
    app::gLog.Line(2, "MoviePlayer::Open", 0,
                   failure.step + ": " + failure.detail + " (" + name + ")");
    char text[160];
    std::snprintf(text, sizeof text, MessageOfStep(failure.step),
                  static_cast<unsigned>(failure.code));
    platform::ShowMessageBox(text, "", platform::BoxIcon::Error);
}

void MoviePlayer::Run() {
    // Runs once per open. The shared flags are reset under the lock before the thread starts.
    if (!opened_ || running_) return;
    running_ = true;
    completed_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = decodeEnded_ = soundEnded_ = stalled_ = false;
    }
    decodeThread_ = std::thread(&MoviePlayer::DecodeLoop, this);
    if (buffer_) {
        endHalf_ = -1;
        writtenFrames_ = 0;
        feedLaps_ = 0;
        feedCursor_ = 0;
        soundDone_.store(false);
        buffer_->Stop();
        buffer_->Clear();
        buffer_->SetPosition(0);
        notifyStart_.Reset();
        notifyHalf_.Reset();
        // The first half is filled before Play, so that sound starts with the first picture.
        RefillHalf(0);
        buffer_->Play(true);
        // A stepped device calls Step as its work; otherwise a feeding thread polls.
        if (sound_->Stepped()) {
            stepping_ = true;
            sound_->AddWork(this);
        } else {
            feedQuit_.store(false);
            feedThread_ = std::thread(&MoviePlayer::FeedLoop, this);
        }
    }
    // Taken from the same clock ClockMs reads, so wall - startMs_ starts at 0.
    startMs_ = (sound_ != nullptr && sound_->Created() && sound_->Stepped())
                   ? sound_->Now()
                   : platform::TimeGetTime();
    audioClockStarted_ = false;
    laps_ = 0;
    lastCursor_ = 0;
}

// quit_ is set under the lock and notified, which ends the waits in DecodeStep, TakeAudio and
// TakeDueFrame before the joins.
void MoviePlayer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    if (decodeThread_.joinable()) decodeThread_.join();
    feedQuit_.store(true);
    if (feedThread_.joinable()) feedThread_.join();
    if (stepping_) {
        sound_->RemoveWork(this);
        stepping_ = false;
    }
    if (buffer_) {
        buffer_->Stop();
        sound_->SoundMixer().Remove(buffer_.get());
        buffer_.reset();
    }
    running_ = false;
}

// Playing sound time from the buffer cursor and laps. Example: lap 1 at cursor 22050 is 110250
// frames, 2500 ms. Once the sound is done, wall time extends the last sound time; with no buffer,
// it is plain wall time.
std::uint32_t MoviePlayer::ClockMs() {
    if (!running_) return 0;
    const bool stepped = sound_ != nullptr && sound_->Created() && sound_->Stepped();
    const std::uint32_t wall = stepped ? sound_->Now() : platform::TimeGetTime();
    if (buffer_ && !stepped) {
        // The sound card's clock: what the mixer has played of the buffer.
        if (!soundDone_.load()) {
            const std::uint32_t cursor = buffer_->Position() / (kChannels * 2);
            // A cursor below the last one has wrapped round the buffer.
            if (cursor < lastCursor_) ++laps_;
            lastCursor_ = cursor;
            const std::uint64_t played = laps_ * kBufferFrames + cursor;
            lastAudioMs_ = static_cast<std::uint32_t>(played * 1000 / kRate);
            lastAudioWall_ = wall;
            audioClockStarted_ = true;
            return lastAudioMs_;
        }
        if (audioClockStarted_) return lastAudioMs_ + (wall - lastAudioWall_);
    }
    return wall - startMs_;
}

// Takes the newest due picture, uploads it, and returns its pixels to the free list for the
// decoder to reuse.
void MoviePlayer::Update() {
    if (!running_ || completed_) return;
    const std::int64_t now = ClockMs();
    if (!TakeDueFrame(now, &pending_)) return;
    texture_.Upload(pending_.pixels.data());
    shownPts_ = pending_.ptsMs;
    ++framesShown_;
    std::lock_guard<std::mutex> lock(mutex_);
    freeBuffers_.push_back(std::move(pending_.pixels));
}

// Returns -1 once, when the decoder has ended, its queue is empty, the clock has passed the last
// picture, and the sound is done or its grace has run out. Example: shownPts 9960 and frameMs 40
// give an end at 10000, or 13000 at the latest while the sound plays.
int MoviePlayer::CheckCompleted() {
    if (!running_ || completed_) return 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A deterministic run waits until the decoder says whether more
        // pictures come, so the end falls on the same frame every run.
        if (blocking_) {
            changed_.wait(
                lock, [&] { return !frames_.empty() || decodeEnded_ || quit_ || StalledNow(); });
        }
        if (!decodeEnded_ || !frames_.empty()) return 0;
    }
    const std::int64_t now = ClockMs();
    const std::int64_t pictureEnd = std::max<std::int64_t>(shownPts_, 0) + decoder_.FrameMs();
    if (now < pictureEnd) return 0;
    if (buffer_ && !soundDone_.load() && now < pictureEnd + kSoundGraceMs) return 0;
    completed_ = true;
    Stop();
    // The decoding thread has ended: its count of skipped damage is final.
    std::string line = "the movie ended: " + std::to_string(framesShown_) + " pictures shown";
    if (decoder_.DecodeErrors() > 0)
        line +=
            ", " + std::to_string(decoder_.DecodeErrors()) + " damaged packets or pictures skipped";
    app::gLog.Line(1, "MoviePlayer::CheckCompleted", 0, line);
    return -1;
}

// Pops every picture already due, keeping only the newest; the buffers of skipped ones go back to
// the free list.
bool MoviePlayer::TakeDueFrame(std::int64_t now, Frame* out) {
    std::unique_lock<std::mutex> lock(mutex_);
    bool got = false;
    for (;;) {
        if (!frames_.empty()) {
            if (frames_.front().ptsMs > now) break;
            if (got) freeBuffers_.push_back(std::move(out->pixels));
            *out = std::move(frames_.front());
            frames_.pop_front();
            got = true;
            ++consumed_;
            changed_.notify_all();
            continue;
        }
        if (!blocking_ || decodeEnded_ || quit_) break;
        // A decoder stalled with nothing taken since waits for the sound to
        // be used: it cannot bring a picture now.
        changed_.wait(lock,
                      [&] { return !frames_.empty() || decodeEnded_ || quit_ || StalledNow(); });
        if (frames_.empty()) break;
    }
    return got;
}

// With `wait` it waits as long as needed (blocking mode); else up to 500 ms. It takes whole stereo
// frames only, and bumps consumed_ even when it takes none.
std::size_t MoviePlayer::TakeAudio(std::int16_t* out, std::size_t frames, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t want = frames * kChannels;
    auto ready = [&] { return audio_.size() >= want || soundEnded_ || quit_ || StalledNow(); };
    if (wait)
        changed_.wait(lock, ready);
    else
        changed_.wait_for(lock, std::chrono::milliseconds(kFeedWaitMs), ready);
    // Example: want 88200 samples with 1001 queued gives 1000 samples, 500 frames.
    const std::size_t take = std::min(want, audio_.size()) / kChannels * kChannels;
    std::copy_n(audio_.begin(), take, out);
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(take));
    ++consumed_;
    changed_.notify_all();
    return take / kChannels;
}

void MoviePlayer::DecodeLoop() {
    std::vector<std::int16_t> pcm;
    while (DecodeStep(&pcm)) {
    }
}

// One piece of decoding work: a picture when the queue has room, else a
// packet when the sound queue and the held video have room; when neither
// can move, wait for the consumers. False when the thread is done.
bool MoviePlayer::DecodeStep(std::vector<std::int16_t>* pcm) {
    // Sound queue cap in samples: kRate * 2 * kMaxAudioMs / 1000.
    const std::size_t audioCap = static_cast<std::size_t>(kRate) * kChannels * kMaxAudioMs / 1000;
    bool frameRoom = false;
    bool audioRoom = false;
    std::vector<std::uint8_t> pixels;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (quit_) return false;
        frameRoom = frames_.size() < static_cast<std::size_t>(kMaxFrames);
        audioRoom = audio_.size() < audioCap;
        // A free buffer is taken only when a picture may be queued.
        if (frameRoom && !freeBuffers_.empty()) {
            pixels = std::move(freeBuffers_.back());
            freeBuffers_.pop_back();
        }
    }
    // Decoding happens outside the lock, so consumers are not held up.
    if (frameRoom && !decoder_.VideoEnded()) {
        pixels.resize(decoder_.FrameBytes());
        std::int64_t pts = 0;
        const bool got = decoder_.NextFrame(pixels.data(), &pts);
        std::lock_guard<std::mutex> lock(mutex_);
        if (got) {
            frames_.push_back({pts, std::move(pixels)});
            changed_.notify_all();
            return true;
        }
        freeBuffers_.push_back(std::move(pixels));
    } else if (!pixels.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        freeBuffers_.push_back(std::move(pixels));
    }
    // Demuxes only while the sound queue and the held compressed video are under their caps.
    // Without a sound buffer, audio is not decoded.
    if (!decoder_.DemuxEnded() && audioRoom && decoder_.QueuedVideoBytes() < kMaxQueuedVideoBytes) {
        pcm->clear();
        decoder_.ReadPacket(buffer_ ? pcm : nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        audio_.insert(audio_.end(), pcm->begin(), pcm->end());
        // After the demuxer ends no more sound can come.
        if (decoder_.DemuxEnded()) soundEnded_ = true;
        changed_.notify_all();
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (decoder_.DemuxEnded()) soundEnded_ = true;
    // The thread ends only when both the video and the demuxing have ended.
    if (decoder_.VideoEnded()) {
        decodeEnded_ = true;
        if (decoder_.DemuxEnded()) {
            changed_.notify_all();
            return false;
        }
    }
    // Nothing can move until a consumer takes something.
    stalled_ = true;
    // Any consumer taking something changes consumed_ and wakes this wait.
    stalledAt_ = consumed_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return quit_ || consumed_ != stalledAt_; });
    stalled_ = false;
    return !quit_;
}

// Called by the stepped sound device it was added to in Run: one feed pass per device step.
void MoviePlayer::Step() {
    FeedPass();
}

// Polls every 8 ms until Stop or the end of the sound.
void MoviePlayer::FeedLoop() {
    while (!feedQuit_.load() && !soundDone_.load()) {
        FeedPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(kFeedPollMs));
    }
}

// Ends the sound once the cursor has passed its last sample; else, when the
// cursor has entered one half, refills the other.
void MoviePlayer::FeedPass() {
    const std::uint32_t cursor = buffer_->Position() / (kChannels * 2);
    if (cursor < feedCursor_) ++feedLaps_;
    feedCursor_ = cursor;
    // endHalf_ at 0 or more means the last sound has been written. Example: 44100 + 44100 + 10000
    // frames written stops on lap 1 at cursor 10000.
    if (endHalf_ >= 0 && feedLaps_ * kBufferFrames + cursor >= writtenFrames_) {
        buffer_->Stop();
        soundDone_.store(true);
        if (stepping_) {
            sound_->RemoveWork(this);
            stepping_ = false;
        }
        return;
    }
    int target = -1;
    // Polls without waiting. The cursor reaching the start means the second half was played, so
    // half 1 is refilled; reaching the half refills half 0.
    if (notifyStart_.Wait(0))
        target = 1;
    else if (notifyHalf_.Wait(0))
        target = 0;
    if (target >= 0) RefillHalf(target);
}

// After the last sound has been written, halves are refilled with silence only (got stays 0). Half
// h is written at byte h * 176400.
void MoviePlayer::RefillHalf(int half) {
    std::size_t got = 0;
    if (endHalf_ < 0) {
        got = TakeAudio(half_.data(), halfFrames_, blocking_);
        bool ended = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended = soundEnded_ && audio_.empty();
        }
        // Counted in buffer frames: silence padding a half the decoder could
        // not fill in time is played too; only the last half ends early.
        if (got < halfFrames_ && ended) {
            endHalf_ = half;
            writtenFrames_ += got;
        } else {
            writtenFrames_ += halfFrames_;
        }
    }
    std::fill(half_.begin() + static_cast<std::ptrdiff_t>(got * kChannels), half_.end(),
              std::int16_t{0});
    const std::uint32_t halfBytes = halfFrames_ * kChannels * 2;
    buffer_->Write(static_cast<std::uint32_t>(half) * halfBytes, half_.data(), halfBytes);
}

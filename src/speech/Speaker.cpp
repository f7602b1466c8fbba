#include "speech/Speaker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/Log.h"
#include "audio/Mixer.h"
#include "audio/PcmConverter.h"
#include "platform/Sjis.h"
#include "speech/DispatcherVoice.h"
#include "speech/EspeakSynth.h"
#include "speech/SpeechText.h"

namespace speech {

namespace {

// Longer texts are cut: no page or label comes near it, and it bounds what
// one synthesis can take.
constexpr std::size_t kMaxTextBytes = 8192;
// A stepped run waits this long at most for one synthesis.
constexpr auto kSteppedWait = std::chrono::seconds(20);
// The end of the run waits this long at most for the worker.
constexpr auto kShutdownWait = std::chrono::seconds(2);
// A request the worker has not finished counts as being spoken for this
// long at most: a speech service that stopped answering must not hold
// auto mode or keep the music lowered for ever.
constexpr auto kPendingLimit = std::chrono::seconds(5);

void Log(int level, const std::string& ascii) {
    app::gLog.Line(level, "Speech", 0, platform::Sjis(ascii));
}

}  // namespace

// What the main thread and the worker share, under `mutex`.
struct Speaker::Shared {
    std::mutex mutex;
    std::condition_variable wake;  // the worker: a request or the end
    std::condition_variable done;  // a stepped Update: the worker finished one
    bool quit = false;
    std::uint64_t wanted = 0;                       // the newest utterance asked for
    std::uint64_t finished = 0;                     // the newest the worker is done with
    std::chrono::steady_clock::time_point askedAt;  // when `wanted` was asked for
    bool exited = false;
    bool hasRequest = false;
    std::string text;
    std::string language;
    std::vector<std::int16_t> clip;  // espeak-ng's speech of `clipId`
    std::uint64_t clipId = 0;
    bool clipReady = false;
    Route route = Route::Unknown;
    DispatcherVoice dispatcher;
    EspeakSynth espeak;
};

namespace {

// Finds the route once, on the worker: the speech service unless the run
// is stepped, else espeak-ng, else silence.
Route OpenRoute(DispatcherVoice& dispatcher, EspeakSynth& espeak, bool stepped) {
    std::string why;
    if (!stepped) {
        if (dispatcher.Open(&why)) {
            Log(1, "speaking through speech-dispatcher");
            return Route::Dispatcher;
        }
        Log(1, "speech-dispatcher does not answer (" + why + "): speaking through espeak-ng");
    }
    if (espeak.Open(&why)) {
        if (stepped) Log(1, "speaking through espeak-ng into the mix");
        return Route::Espeak;
    }
    Log(2, "espeak-ng cannot start (" + why + "): self-voicing is silent");
    return Route::None;
}

// Synthesizes one utterance and brings it to the device rate; empty when
// it was cut off by a newer one or failed (logged).
std::vector<std::int16_t> Synthesize(Speaker::Options options, EspeakSynth& espeak,
                                     const std::string& text, const std::string& language,
                                     const std::function<bool()>& cancelled) {
    std::vector<std::int16_t> raw;
    std::string why;
    if (!espeak.Synthesize(text, language, options.rate, cancelled, &raw, &why)) {
        if (why != "cancelled") Log(2, "an utterance was not synthesized: " + why);
        return {};
    }
    audio::PcmConverter converter(1, espeak.SampleRate());
    std::vector<std::int16_t> clip;
    if (!converter.Valid() || !converter.Put(raw.data(), static_cast<int>(raw.size()))) {
        Log(2, "an utterance could not be brought to the device rate");
        return {};
    }
    converter.Flush();
    clip.resize(static_cast<std::size_t>(converter.Available()));
    clip.resize(
        static_cast<std::size_t>(converter.Get(clip.data(), static_cast<int>(clip.size()))));
    return clip;
}

}  // namespace

namespace {

// The worker: finds the route, then takes the newest request each time it
// wakes. It holds the shared state by a reference count of its own, so that
// a worker stuck in a speech service that stopped answering can be left
// behind at the end of the run.
void RunWorker(const std::shared_ptr<Speaker::Shared>& shared, Speaker::Options options) {
    Speaker::Shared& s = *shared;
    const Route route = OpenRoute(s.dispatcher, s.espeak, options.stepped);
    std::unique_lock lock(s.mutex);
    s.route = route;
    s.done.notify_all();
    for (;;) {
        s.wake.wait(lock, [&s] { return s.quit || s.hasRequest; });
        if (s.quit) break;
        const std::uint64_t id = s.wanted;
        const std::string text = std::move(s.text);
        const std::string language = std::move(s.language);
        s.hasRequest = false;
        lock.unlock();
        std::vector<std::int16_t> clip;
        if (route == Route::Dispatcher) {
            if (text.empty())
                s.dispatcher.Cancel();
            else if (!s.dispatcher.Say(text, language))
                Log(2, "speech-dispatcher refused an utterance");
        } else if (route == Route::Espeak && !text.empty()) {
            auto cancelled = [&s, id] {
                std::lock_guard guard(s.mutex);
                return s.quit || s.wanted != id;
            };
            clip = Synthesize(options, s.espeak, text, language, cancelled);
        }
        lock.lock();
        if (!clip.empty() && s.wanted == id) {
            s.clip = std::move(clip);
            s.clipId = id;
            s.clipReady = true;
        }
        s.finished = id;
        s.done.notify_all();
    }
    lock.unlock();
    s.dispatcher.Close();
    s.espeak.Close();
    lock.lock();
    s.exited = true;
    s.done.notify_all();
}

}  // namespace

// Nothing is allocated until Start: a game object that never speaks makes
// no speaker state (the fuzz targets reuse a pristine image of it).
Speaker::Speaker() = default;

Speaker::~Speaker() {
    Shutdown();
}

void Speaker::Start(const Options& options) {
    if (Started()) return;
    options_ = options;
    shared_ = std::make_shared<Shared>();
    worker_ = std::thread(RunWorker, shared_, options);
}

void Speaker::Shutdown() {
    if (!Started()) return;
    StopClip();
    std::unique_lock lock(shared_->mutex);
    shared_->quit = true;
    shared_->wake.notify_all();
    Shared& s = *shared_;
    if (s.done.wait_for(lock, kShutdownWait, [&s] { return s.exited; })) {
        lock.unlock();
        worker_.join();
        return;
    }
    // The speech service holds the worker in a call that does not return:
    // the run ends without it rather than hang.
    Log(2, "the speech service does not answer; the run ends without it");
    worker_.detach();
}

void Speaker::Say(const std::string& utf8, const std::string& language) {
    if (!Started()) return;
    if (!ValidUtf8(utf8)) {
        Log(2, "a text to speak is not valid UTF-8: skipped");
        return;
    }
    StopClip();
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->wanted;
        shared_->askedAt = std::chrono::steady_clock::now();
        shared_->text = utf8.substr(0, CutPoint(utf8, kMaxTextBytes));
        shared_->language = language;
        shared_->hasRequest = true;
        shared_->clipReady = false;
    }
    shared_->wake.notify_all();
}

void Speaker::Silence() {
    Say("", "");
}

void Speaker::Update() {
    if (!Started()) return;
    std::vector<std::int16_t> clip;
    {
        std::unique_lock lock(shared_->mutex);
        if (options_.stepped) {
            Shared& s = *shared_;
            s.done.wait_for(lock, kSteppedWait,
                            [&s] { return s.route != Route::Unknown && s.finished == s.wanted; });
        }
        if (shared_->clipReady && shared_->clipId == shared_->wanted)
            clip = std::move(shared_->clip);
        shared_->clipReady = false;
    }
    if (!clip.empty()) Play(std::move(clip));
    if (clip_ && !clip_->Playing()) StopClip();
}

bool Speaker::Speaking() const {
    if (!Started()) return false;
    std::lock_guard lock(shared_->mutex);
    const Shared& s = *shared_;
    const bool pending = (s.finished != s.wanted || s.clipReady) &&
                         std::chrono::steady_clock::now() - s.askedAt < kPendingLimit;
    if (pending) return true;
    if (s.route == Route::Dispatcher) return s.dispatcher.Speaking();
    return clip_ && clip_->Playing();
}

Route Speaker::CurrentRoute() const {
    if (!shared_) return Route::Unknown;
    std::lock_guard lock(shared_->mutex);
    return shared_->route;
}

void Speaker::Play(std::vector<std::int16_t> clip) {
    StopClip();
    if (options_.mixer == nullptr) return;
    const auto bytes = static_cast<std::uint32_t>(clip.size() * 2);
    auto buffer = std::make_unique<audio::SoundBuffer>(1, bytes);
    buffer->Write(0, clip.data(), bytes);
    if (!options_.mixer->Add(buffer.get())) {
        Log(2, "no mixer slot is free for speech");
        return;
    }
    buffer->Play(false);
    clip_ = std::move(buffer);
}

void Speaker::StopClip() {
    if (!clip_) return;
    clip_->Stop();
    if (options_.mixer != nullptr) options_.mixer->Remove(clip_.get());
    clip_.reset();
}

}  // namespace speech

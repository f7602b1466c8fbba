#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace audio {
class Mixer;
class SoundBuffer;
}  // namespace audio

namespace speech {

// Which way speech goes out.
enum class Route {
    Unknown,     // the worker has not looked yet
    Dispatcher,  // the desktop's speech service
    Espeak,      // espeak-ng into the engine's mixer
    None,        // neither works: self-voicing is silent
};

// The engine's voice. The main thread asks for utterances; a worker thread
// finds the route, talks to the speech service or synthesizes with
// espeak-ng, so that no frame waits on speech. A new utterance cuts off the
// one being spoken. espeak-ng's speech plays in the mixer on a sound buffer
// of its own at full volume, apart from the game's channels.
class Speaker {
  public:
    struct Options {
        audio::Mixer* mixer = nullptr;  // null: espeak-ng's speech cannot play
        int deviceRate = 44100;
        // Runs on the virtual clock: espeak-ng only, so that the sound dump
        // holds the speech, and Update waits for each synthesis so that the
        // speech starts on the same frame every run.
        bool stepped = false;
        int rate = 175;  // espeak-ng's words a minute
    };

    Speaker();
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Starts the worker; it logs the route it finds.
    void Start(const Options& options);
    // Stops speaking and ends the worker.
    void Shutdown();
    bool Started() const { return worker_.joinable(); }

    // Says `utf8` (valid UTF-8; anything else is skipped with a log line)
    // in `language` (a gettext language name; empty: the voice's own).
    void Say(const std::string& utf8, const std::string& language);
    void Silence();
    // Main thread, once a frame: plays what the worker has synthesized and
    // lets a finished clip go.
    void Update();
    // True from Say until the utterance has been spoken.
    bool Speaking() const;
    Route CurrentRoute() const;

    struct Shared;  // what the main thread and the worker share

  private:
    void Play(std::vector<std::int16_t> clip);
    void StopClip();

    Options options_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    std::unique_ptr<audio::SoundBuffer> clip_;
};

}  // namespace speech

#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace speech {

// The desktop's speech service through libspeechd: it speaks with the
// voice, language and rate the player set up for their screen reader. Its
// calls go over a socket, so only the speaker's worker makes them; whether
// an utterance is still being spoken comes back through the service's
// notifications and may be asked on any thread.
class DispatcherVoice {
  public:
    DispatcherVoice() = default;
    ~DispatcherVoice();
    DispatcherVoice(const DispatcherVoice&) = delete;
    DispatcherVoice& operator=(const DispatcherVoice&) = delete;

    // Connects (starting the service when the desktop allows it); false
    // with the reason when it does not answer.
    bool Open(std::string* why);
    void Close();
    bool IsOpen() const { return connection_ != nullptr; }

    // Cuts off what is being said and says `utf8`; an empty `language`
    // keeps the player's own.
    bool Say(const std::string& utf8, const std::string& language);
    void Cancel();
    // Until the service says the utterance ended or was cancelled, and no
    // longer than the slowest voice would take to say it: a service whose
    // sound output hangs never says so.
    bool Speaking() const;

  private:
    // The library's connection (its type has no name to declare here).
    void* connection_ = nullptr;
    std::string language_;
    std::atomic<std::int64_t> deadlineMs_{0};  // on the steady clock
};

}  // namespace speech

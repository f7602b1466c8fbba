#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace speech {

// espeak-ng synthesizing into memory: no audio output of its own, the
// samples go to the caller, who plays them in the engine's mixer. The
// library keeps global state, set up at the first Open and kept for the
// process; one thread at a time may use it (the speaker's worker).
class EspeakSynth {
  public:
    EspeakSynth() = default;
    ~EspeakSynth();
    EspeakSynth(const EspeakSynth&) = delete;
    EspeakSynth& operator=(const EspeakSynth&) = delete;

    // Loads the voice data; false with the reason when it cannot.
    bool Open(std::string* why);
    void Close();
    bool IsOpen() const { return open_; }
    int SampleRate() const { return sampleRate_; }

    // Appends `utf8` spoken in the voice of `language` ("ja", "en", "pt-BR";
    // the default voice when espeak-ng has none for it) to `out` as mono
    // 16-bit samples at SampleRate(). `cancelled` is asked between pieces;
    // true stops the synthesis and returns false. `rate` is in words a
    // minute (80..450).
    bool Synthesize(const std::string& utf8, const std::string& language, int rate,
                    const std::function<bool()>& cancelled, std::vector<std::int16_t>* out,
                    std::string* why);

  private:
    bool SelectVoice(const std::string& language);

    bool open_ = false;
    int sampleRate_ = 0;
    std::string voiceLanguage_;
};

}  // namespace speech

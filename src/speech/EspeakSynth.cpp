#include "speech/EspeakSynth.h"

#include <espeak-ng/espeak_ng.h>

#include <algorithm>

namespace speech {

namespace {

// What one synthesis collects; espeak-ng hands it back in every callback.
struct Collect {
    std::vector<std::int16_t>* out = nullptr;
    const std::function<bool()>* cancelled = nullptr;
    bool stopped = false;
};

int OnSamples(short* wav, int count, espeak_EVENT* events) {
    auto* collect = events != nullptr ? static_cast<Collect*>(events->user_data) : nullptr;
    if (collect == nullptr) return 0;
    if (wav != nullptr && count > 0) collect->out->insert(collect->out->end(), wav, wav + count);
    if ((*collect->cancelled)()) {
        collect->stopped = true;
        return 1;
    }
    return 0;
}

std::string StatusText(espeak_ng_STATUS status) {
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

// espeak-ng names regional voices with a hyphen and in lower case
// ("pt-br"); gettext's languages use an underscore ("pt_BR").
std::string EspeakLanguage(const std::string& language) {
    std::string name;
    for (char c : language) {
        if (c == '.' || c == '@') break;
        name += c == '_' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return name;
}

}  // namespace

EspeakSynth::~EspeakSynth() {
    Close();
}

// espeak-ng is set up once a process and never torn down: its terminate
// call waits for a queue thread that the synchronous mode never wakes, and
// would hang the exit. What it holds goes with the process.
bool EspeakSynth::Open(std::string* why) {
    if (open_) return true;
    static std::string failure;
    static const int rate = [] {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        if (status != ENS_OK) {
            failure = StatusText(status);
            espeak_ng_ClearErrorContext(&context);
            return 0;
        }
        // Synchronous output: espeak_Synth returns once every sample has
        // been handed to the callback, on the calling thread.
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status != ENS_OK) {
            failure = StatusText(status);
            return 0;
        }
        espeak_SetSynthCallback(OnSamples);
        const int sampleRate = espeak_ng_GetSampleRate();
        if (sampleRate <= 0) failure = "no sample rate";
        return std::max(sampleRate, 0);
    }();
    if (rate == 0) {
        *why = failure;
        return false;
    }
    sampleRate_ = rate;
    voiceLanguage_.clear();
    open_ = true;
    return true;
}

void EspeakSynth::Close() {
    open_ = false;
}

bool EspeakSynth::SelectVoice(const std::string& language) {
    const std::string wanted = EspeakLanguage(language.empty() ? "en" : language);
    if (wanted == voiceLanguage_) return true;
    for (const std::string& name :
         {wanted, wanted.substr(0, wanted.find('-')), std::string("en")}) {
        espeak_VOICE voice{};
        voice.languages = name.c_str();
        if (espeak_SetVoiceByProperties(&voice) == EE_OK) {
            voiceLanguage_ = wanted;
            return name == wanted;
        }
    }
    return false;
}

bool EspeakSynth::Synthesize(const std::string& utf8, const std::string& language, int rate,
                             const std::function<bool()>& cancelled, std::vector<std::int16_t>* out,
                             std::string* why) {
    if (!open_) {
        *why = "espeak-ng is not open";
        return false;
    }
    SelectVoice(language);
    espeak_SetParameter(espeakRATE, rate, 0);
    Collect collect{out, &cancelled, false};
    const espeak_ERROR result = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &collect);
    if (result != EE_OK) {
        *why = "espeak-ng refused the text";
        return false;
    }
    if (collect.stopped) {
        *why = "cancelled";
        return false;
    }
    return true;
}

}  // namespace speech

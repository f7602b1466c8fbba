// The voices of a text page: each page (and each part after a wait marker)
// plays the next name of its voice list on the next of the eight voice
// channels, fading out the voice before it.
#include <cstddef>
#include <string>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "script/TextRecords.h"

namespace {

// Fade type 3: about 50 ms, quick enough not to overlap the next voice.
constexpr int kVoiceFadeType = 3;

// Both indices are plain fields that a restored record may set; they are
// brought into range here rather than trusted.
int Wrap(int value, int count) {
    return ((value % count) + count) % count;
}

}  // namespace

void CADV::FadeOutPageVoices() {
    for (int channel = 0; channel < kPlayedVoiceChannels; ++channel)
        gVoices[static_cast<std::size_t>(channel)].FadeOut(kVoiceFadeType);
}

void CADV::PlayPendingVoice() {
    const int index = Wrap(Voices.count, text::PageVoices::kSlots);
    const std::string name = text::FieldText(Voices.names[static_cast<std::size_t>(index)]);
    if (!name.empty() && System.voiceEnabled != 0) {
        const int next = Wrap(NextVoiceChannel, kPlayedVoiceChannels);
        const int previous = next == 0 ? kPlayedVoiceChannels - 1 : next - 1;
        gVoices[static_cast<std::size_t>(previous)].FadeOut(kVoiceFadeType);
        // Skipping by the held skip key counts as well as skip mode: the
        // pages fly past either way, and each voice would only sound for
        // the frame before the next page fades it out.
        if (!Skipping()) {
            CStreamSound& voice = gVoices[static_cast<std::size_t>(next)];
            voice.Stop();
            const std::string logPath = audio::VoiceLogPath(name);
            if (voice.Load(audio::VoicePath(name)) != CStreamSound::kLoaded) {
                app::gLog.Line(2, Reader.GetName(), Reader.LineNumber(),
                               "voice play failed. (HDD): " + logPath);
            } else {
                app::gLog.Line(0, Reader.GetName(), Reader.LineNumber(), "voice play : " + logPath);
                voice.SetVolume(audio::VoiceVolume(System.voiceVolume, true));
                voice.Play(false);
            }
        }
        NextVoiceChannel = next == kPlayedVoiceChannels - 1 ? 0 : next + 1;
    }
    // The pending flag is cleared on every call, not only when a voice was
    // started: with an empty name or voices switched off it would otherwise
    // stay set, the story frame would call this every frame, and the queue
    // index would cycle round until the page's first voice played again.
    Voices.pending = false;
    Voices.count = index == text::PageVoices::kSlots - 1 ? 0 : index + 1;
}

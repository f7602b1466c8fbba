// The speaker on the virtual clock's route: espeak-ng synthesizing into a
// mixer, pumped here as the stepped sound device pumps it.
#include "speech/Speaker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/Mixer.h"

namespace {

// Mixes `ms` milliseconds at 44100 Hz and returns the loudest sample.
int MixPeak(audio::Mixer& mixer, int ms) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(44100 * ms / 1000) * 2);
    mixer.Mix(out.data(), static_cast<int>(out.size() / 2));
    int peak = 0;
    for (std::int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

class SpeakerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        speech::Speaker::Options options;
        options.mixer = &mixer;
        options.stepped = true;
        speaker.Start(options);
    }
    void TearDown() override { speaker.Shutdown(); }

    audio::Mixer mixer;
    speech::Speaker speaker;
};

TEST_F(SpeakerTest, SaysTextIntoTheMixUntilItEnds) {
    EXPECT_FALSE(speaker.Speaking());
    speaker.Say("Hello there.", "en");
    EXPECT_TRUE(speaker.Speaking());
    speaker.Update();  // a stepped run waits for the synthesis here
    ASSERT_EQ(speaker.CurrentRoute(), speech::Route::Espeak);
    EXPECT_GT(MixPeak(mixer, 300), 1000);
    // Mixed to its end, the clip is let go and the mix is silent again.
    for (int k = 0; k < 100 && speaker.Speaking(); ++k) {
        MixPeak(mixer, 100);
        speaker.Update();
    }
    EXPECT_FALSE(speaker.Speaking());
    EXPECT_EQ(MixPeak(mixer, 100), 0);
}

TEST_F(SpeakerTest, NewUtteranceCutsTheOldOneAndSilenceStops) {
    speaker.Say("This is a long sentence that would go on for several seconds.", "en");
    speaker.Update();
    MixPeak(mixer, 200);
    speaker.Say("Short.", "en");
    speaker.Update();
    // Only the short one plays: it is over well before the long one was.
    int spokenMs = 0;
    while (speaker.Speaking() && spokenMs < 5000) {
        MixPeak(mixer, 50);
        speaker.Update();
        spokenMs += 50;
    }
    EXPECT_LT(spokenMs, 2000);
    speaker.Say("Another long sentence to be cut off by silence.", "en");
    speaker.Update();
    speaker.Silence();
    speaker.Update();
    EXPECT_FALSE(speaker.Speaking());
    EXPECT_EQ(MixPeak(mixer, 100), 0);
}

TEST_F(SpeakerTest, TextThatIsNotUtf8IsSkipped) {
    speaker.Say("\x82\xA0\x82\xA2", "ja");  // Shift-JIS bytes
    speaker.Update();
    EXPECT_FALSE(speaker.Speaking());
    EXPECT_EQ(MixPeak(mixer, 100), 0);
}

TEST_F(SpeakerTest, UnknownLanguageFallsBackToAVoice) {
    speaker.Say("Hello.", "xx_YY");
    speaker.Update();
    EXPECT_GT(MixPeak(mixer, 400), 1000);
}

}  // namespace

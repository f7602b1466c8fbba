#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "audio/OggDecoder.h"
#include "audio/WavReader.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kGame = ADVPLAY_DEMO_GAME;
const fs::path kSound = kGame / "SOUND";

Bytes Load(const fs::path& path) {
    const std::string s = testsupport::ReadFile(path);
    return Bytes(s.begin(), s.end());
}

// The sound files the demo's scripts name, as paths under the game folder:
// music of "@bgm_play", effects of "@se_load", voices of the pages.
struct Named {
    std::set<fs::path> music, effects, voices;
};

std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

Named NamedByScripts() {
    Named named;
    for (const auto& entry : fs::directory_iterator(ADVPLAY_DEMO_SCRIPTS)) {
        std::istringstream in(testsupport::ReadFile(entry.path()));
        for (std::string word; in >> word;) {
            if (word == "@bgm_play" && in >> word) named.music.insert(kSound / "BGM" / word);
            if (word == "@se_load" && in >> word) {
                const auto parts = SplitCommas(word);
                if (parts.size() == 2) named.effects.insert(kSound / "SE" / parts[1]);
            }
            if (word.rfind("@text,", 0) == 0) {
                const auto parts = SplitCommas(word.substr(6));
                for (std::size_t i = 1; i < parts.size(); ++i)
                    named.voices.insert(kSound / "VOICE" / (parts[i] + ".ogg"));
            }
        }
    }
    return named;
}

// Every frame of an Ogg file, interleaved.
std::vector<std::int16_t> DecodeOgg(const fs::path& path, int* channels) {
    audio::OggDecoder d;
    std::string reason;
    std::vector<std::int16_t> out;
    if (!d.Open(path.string(), reason)) {
        ADD_FAILURE() << path << ": " << reason;
        return out;
    }
    *channels = d.Channels();
    Bytes buf(8192);
    while (std::size_t n = d.Read(buf.data(), buf.size()))
        for (std::size_t i = 0; i + 1 < n; i += 2)
            out.push_back(static_cast<std::int16_t>(buf[i] | (buf[i + 1] << 8)));
    EXPECT_TRUE(d.Failure().empty()) << path << ": " << d.Failure();
    EXPECT_EQ(static_cast<std::int64_t>(out.size()) / std::max(1, *channels), d.TotalFrames())
        << path;
    return out;
}

std::vector<std::int16_t> ReadWavSamples(const fs::path& path, int* channels) {
    audio::WavSound sound;
    std::string reason;
    std::vector<std::int16_t> out;
    if (!audio::ReadWav(Load(path), sound, reason)) {
        ADD_FAILURE() << path << ": " << reason;
        return out;
    }
    *channels = sound.format.channels;
    for (std::size_t i = 0; i + 1 < sound.samples.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(sound.samples[i] | (sound.samples[i + 1] << 8)));
    return out;
}

// Every sound a script names is in the game folder and decodes whole: a
// misspelt name or a damaged file would be a silent page or a log error.
TEST(DemoSounds, EverySoundTheScriptsNameIsThereAndDecodes) {
    const Named named = NamedByScripts();
    // The scan itself found what the scripts are known to use.
    EXPECT_TRUE(named.music.count(kSound / "BGM" / "town.ogg"));
    EXPECT_TRUE(named.effects.count(kSound / "SE" / "wind.wav"));
    EXPECT_TRUE(named.voices.count(kSound / "VOICE" / "v_mika_003.ogg"));
    for (const auto* set : {&named.music, &named.voices})
        for (const fs::path& p : *set) {
            SCOPED_TRACE(p.string());
            ASSERT_TRUE(fs::is_regular_file(p));
            int channels = 0;
            EXPECT_FALSE(DecodeOgg(p, &channels).empty());
        }
    for (const fs::path& p : named.effects) {
        SCOPED_TRACE(p.string());
        ASSERT_TRUE(fs::is_regular_file(p));
        int channels = 0;
        EXPECT_FALSE(ReadWavSamples(p, &channels).empty());
    }
}

TEST(DemoSounds, TheSevenInterfaceSoundsAreThere) {
    for (const char* name : {"ok.wav", "cancel.wav", "logo.wav", "test.wav", "watch01.wav",
                             "beep01.wav", "beep02.wav"}) {
        SCOPED_TRACE(name);
        int channels = 0;
        EXPECT_FALSE(ReadWavSamples(kSound / "SE" / "SYSTEM" / name, &channels).empty());
    }
}

// The sounds that play looping join without a click: from the last frame to
// the first, no channel steps further than all but the largest thousandth of
// its steps inside the file.
TEST(DemoSounds, LoopsJoinWithoutAClick) {
    struct Case {
        const char* path;
        bool ogg;
    };
    for (const Case& c : {Case{"BGM/town.ogg", true}, Case{"BGM/seaside.ogg", true},
                          Case{"SE/wind.wav", false}, Case{"SE/SYSTEM/watch01.wav", false}}) {
        SCOPED_TRACE(c.path);
        int channels = 0;
        const std::vector<std::int16_t> s = c.ogg ? DecodeOgg(kSound / c.path, &channels)
                                                  : ReadWavSamples(kSound / c.path, &channels);
        ASSERT_GT(channels, 0);
        const auto n = static_cast<std::size_t>(channels);
        ASSERT_GT(s.size(), 4 * n);
        for (std::size_t ch = 0; ch < n; ++ch) {
            std::vector<int> steps;
            for (std::size_t i = ch + n; i < s.size(); i += n)
                steps.push_back(std::abs(s[i] - s[i - n]));
            const auto rank =
                steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000);
            std::nth_element(steps.begin(), rank, steps.end());
            EXPECT_LE(std::abs(s[ch] - s[s.size() - n + ch]), *rank) << "channel " << ch;
        }
    }
}

}  // namespace

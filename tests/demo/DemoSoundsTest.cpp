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

// The sounds that play looping join without a click. A click is a sudden
// change of slope, so the second difference across the join (last frame to
// first) is compared with the second differences inside the file: it may be
// no larger than all but their largest thousandth. A cut-off note or a filter
// starting from rest shows up here even where the plain step looks ordinary.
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
        const std::size_t frames = s.size() / n;
        ASSERT_GT(frames, 1000u);
        for (std::size_t ch = 0; ch < n; ++ch) {
            // Frame i of the channel, the loop's frames repeating either side.
            auto at = [&](std::size_t i) { return static_cast<int>(s[(i % frames) * n + ch]); };
            auto bend = [&](std::size_t i) {  // second difference centred on frame i
                return std::abs(at(i + 1) - 2 * at(i) + at(i + frames - 1));
            };
            std::vector<int> inside;
            for (std::size_t i = 1; i + 1 < frames; ++i) inside.push_back(bend(i));
            const auto rank =
                inside.begin() + static_cast<std::ptrdiff_t>(inside.size() * 999 / 1000);
            std::nth_element(inside.begin(), rank, inside.end());
            EXPECT_LE(std::max(bend(frames - 1), bend(frames)), *rank) << "channel " << ch;
        }
    }
}

}  // namespace

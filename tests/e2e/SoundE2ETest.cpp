// Sound played by the real engine, headless on the virtual clock: every run
// writes its mix with --audio-dump, and the tests measure the dump (levels,
// zero crossings, spans of sound and silence) and read the log.
//
// Frame timing: frame 1 starts the story, frame 2 runs the script's first
// commands. Each frame first mixes its own 16 ms (705.6 samples), then runs
// the turn, so a sound started in frame N is heard from frame N + 1's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "SoundSynth.h"
#include "save/SystemData.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameMs = 16;
constexpr double kPi = 3.14159265358979323846;

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A pure sine of `hz`, at half of full scale, that starts at phase 0.
synth::Pcm Sine(double hz, double seconds, int rate = kRate, int channels = 1) {
    synth::Signal s(static_cast<std::size_t>(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * kPi * hz * static_cast<double>(i) / rate));
    return synth::ToPcm(rate, channels, s);
}

std::string OggSine(double hz, double seconds, int rate = kRate, int channels = 1) {
    return Text(synth::EncodeOggVorbis(Sine(hz, seconds, rate, channels), 0.6F));
}

std::string WavSine(double hz, double seconds, int rate = kRate, int channels = 1) {
    return Text(synth::EncodeWav(Sine(hz, seconds, rate, channels)));
}

// The same sine as an 8-bit PCM WAV file: unsigned samples, 128 is silence,
// one byte a sample.
std::string Wav8Sine(double hz, double seconds, int rate = kRate, int channels = 1) {
    const synth::Pcm pcm = Sine(hz, seconds, rate, channels);
    std::string wav = WavSine(hz, seconds, rate, channels).substr(0, 44);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<char>(v >> (8 * i));
    };
    const auto bytes = static_cast<std::uint32_t>(pcm.samples.size());
    put32(4, 36 + bytes);
    put32(28, static_cast<std::uint32_t>(rate * channels));  // bytes per second
    wav[32] = static_cast<char>(channels);                   // block alignment
    wav[34] = 8;                                             // bits per sample
    put32(40, bytes);
    for (std::int16_t v : pcm.samples) wav.push_back(static_cast<char>((v >> 8) + 128));
    return wav;
}

// The mix of a run: the left channel of the dump (every test sound is the
// same on both channels) and the dump's bytes.
struct Dump {
    std::string bytes;
    std::vector<std::int16_t> left;
    std::size_t frames = 0;
};

std::uint32_t Le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// Reads the WAV dump: its "data" chunk of 16-bit stereo frames.
Dump ReadDump(const std::filesystem::path& path) {
    Dump d;
    d.bytes = testsupport::ReadFile(path);
    const std::string& b = d.bytes;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return d;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Le32(b, at + 4);
        if (b.compare(at, 4, "data") == 0) {
            const std::size_t bytes = std::min<std::size_t>(size, b.size() - at - 8);
            d.frames = bytes / 4;
            d.left.resize(d.frames);
            for (std::size_t f = 0; f < d.frames; ++f) {
                std::int16_t v = 0;
                std::memcpy(&v, b.data() + at + 8 + f * 4, 2);
                d.left[f] = v;
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return d;
}

std::size_t MsToSample(double ms) {
    return static_cast<std::size_t>(ms * kRate / 1000.0);
}
double SampleToMs(std::size_t sample) {
    return 1000.0 * static_cast<double>(sample) / kRate;
}

// Peak magnitude of the samples in [begin, end).
int Peak(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end) {
    int peak = 0;
    for (std::size_t i = begin; i < std::min(end, s.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

// Upward zero crossings in [begin, end), with hysteresis so that coding
// noise near zero is not counted.
int RisingCrossings(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end) {
    constexpr int kHysteresis = 500;
    int count = 0;
    bool low = false;
    for (std::size_t i = begin; i < std::min(end, s.size()); ++i) {
        if (s[i] < -kHysteresis) low = true;
        if (low && s[i] > kHysteresis) {
            ++count;
            low = false;
        }
    }
    return count;
}

// The longest run of samples quieter than `level` in [begin, end).
std::size_t LongestQuietRun(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end,
                            int level) {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = begin; i < std::min(end, s.size()); ++i) {
        run = std::abs(static_cast<int>(s[i])) < level ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// First and one past the last sample louder than `level`; {0, 0} if none.
std::pair<std::size_t, std::size_t> LoudSpan(const std::vector<std::int16_t>& s, int level,
                                             std::size_t from = 0) {
    std::size_t first = s.size(), last = 0;
    for (std::size_t i = from; i < s.size(); ++i)
        if (std::abs(static_cast<int>(s[i])) > level) {
            first = std::min(first, i);
            last = i + 1;
        }
    if (first >= last) return {0, 0};
    return {first, last};
}

bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The index of the first log line holding `part` at or after `from`; the
// line count when there is none.
std::size_t LineIndex(const std::vector<std::string>& lines, const std::string& part,
                      std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) return i;
    return lines.size();
}

std::string FlagLine(int flag) {
    return "思い出フラグ[" + std::to_string(flag) + "]を設定しました。";
}

// A test game: the script and loose sound files under the game folder.
class SoundGame {
  public:
    explicit SoundGame(const std::string& script) {
        game_.AddText("system", "SCP\\startup.scp", script);
    }

    // `path` is relative to the game folder, with '/' between its parts.
    void AddFile(const std::string& path, const std::string& bytes) {
        const std::filesystem::path file = game_.dir() / path;
        std::filesystem::create_directories(file.parent_path());
        testsupport::WriteFile(file, bytes);
    }
    save::SystemData& settings() { return settings_; }
    GameFixture& game() { return game_; }

    // Runs `frames` frames of 16 ms with the scripted input; the dump is
    // read into dump().
    void Run(int frames, const std::string& input = "", const std::string& dumpName = "mix.wav",
             const std::vector<std::string>& extraArgs = {}) {
        game_.Build();
        ASSERT_TRUE(save::WriteSystemData(game_.dir().string(), settings_, true));
        std::vector<std::string> args = {"--frame-ms",   std::to_string(kFrameMs),
                                         "--frames",     std::to_string(frames),
                                         "--audio-dump", (game_.dir() / dumpName).string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        if (!input.empty()) {
            args.push_back("--input");
            args.push_back(game_.WriteFile("input.txt", input).string());
        }
        const testsupport::ProcessResult result = game_.Run(args, 120);
        err_ = result.err;
        lines_ = LogLines(result.err);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        dump_ = ReadDump(game_.dir() / dumpName);
        ASSERT_FALSE(dump_.left.empty()) << "no dump";
    }
    const Dump& dump() const { return dump_; }
    const std::vector<int16_t>& mix() const { return dump_.left; }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& err() const { return err_; }

  private:
    GameFixture game_;
    save::SystemData settings_;
    std::string err_;
    std::vector<std::string> lines_;
    Dump dump_;
};

constexpr const char* kWaitForGood = "@wait 100000\r\n";

TEST(SoundE2E, TheDumpHoldsEveryFrameAndRepeatsExactly) {
    // 20 frames of 16 ms are 320 ms: 14112 frames of four bytes. Music, an
    // effect and a voice all sound, and two runs give the same bytes.
    const std::string script =
        "@bgm_play tone.ogg\r\n@se_load 0,beep.wav\r\n@se_play 0\r\n"
        "@text,0,hello { あ }\r\n" +
        std::string(kWaitForGood);
    std::string first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        SoundGame game(script);
        game.AddFile("SOUND/BGM/tone.ogg", OggSine(500, 0.6));
        game.AddFile("SOUND/SE/beep.wav", WavSine(1000, 0.1));
        game.AddFile("SOUND/VOICE/hello.ogg", OggSine(300, 0.2));
        game.Run(20);
        EXPECT_EQ(game.dump().frames, 14112u);
        EXPECT_GT(Peak(game.mix(), 0, game.mix().size()), 1000) << "the run is silent";
        EXPECT_TRUE(HasLine(game.lines(), "voice play : ")) << game.err();
        if (run == 0)
            first = game.dump().bytes;
        else
            EXPECT_TRUE(first == game.dump().bytes) << "the two runs' dumps differ";
    }
}

TEST(SoundE2E, LoopingMusicKeepsItsPitchWithoutAGap) {
    // A 500 Hz sine of 0.6 s (300 whole periods) loops three times in the
    // run, past the first refill of the stream's two-second buffer. Every 100 ms of the mix holds
    // 50 periods at a steady level, and nowhere is there a gap: the seams join as if the tone went
    // on. The other formats are resampled to the device rate without a pitch change.
    struct Case {
        int rate;
        int channels;
    } cases[] = {{44100, 1}, {22050, 2}, {48000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, channels " + std::to_string(c.channels));
        SoundGame game("@bgm_play tone.ogg\r\n" + std::string(kWaitForGood));
        game.AddFile("SOUND/BGM/tone.ogg", OggSine(500, 0.6, c.rate, c.channels));
        game.Run(150);  // 2.4 s
        ASSERT_TRUE(HasLine(game.lines(), "BGM loaded.. [SOUND\\BGM\\tone.ogg](DISK 0ms)"))
            << game.err();
        const std::vector<std::int16_t>& mix = game.mix();
        // Started in frame 2, heard from 32 ms; measured from 100 ms on.
        const int steady = Peak(mix, MsToSample(100), MsToSample(200));
        ASSERT_GT(steady, 2000);
        for (double ms = 100; ms + 100 <= 2350; ms += 100) {
            SCOPED_TRACE(ms);
            const std::size_t b = MsToSample(ms), e = MsToSample(ms + 100);
            EXPECT_NEAR(RisingCrossings(mix, b, e), 50, 1);
            EXPECT_GT(Peak(mix, b, e), steady * 9 / 10);
            EXPECT_LE(LongestQuietRun(mix, b, e, steady / 10), 10u);
        }
    }
}

TEST(SoundE2E, MusicStopsAtOnceOrFadesOut) {
    // "@bgm_stop" runs after 0.3 s of music. 0 silences from the
    // next frame's samples on; 1 fades out over about 0.7 s; while the skip
    // key is held a fade stops at once too; other values leave the music
    // playing.
    struct Case {
        const char* stop;
        const char* input;
        double minFadeMs, maxFadeMs;  // from the last full level to silence; < 0: never silent
    } cases[] = {
        {"@bgm_stop 0", "", 0, 17},
        {"@bgm_stop 1", "", 450, 900},
        {"@bgm_stop 2", "12 keydown Left Ctrl\n", 0, 17},
        {"@bgm_stop 9", "", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        SoundGame game("@bgm_play tone.ogg\r\n@wait 300\r\n" + std::string(c.stop) + "\r\n" +
                       kWaitForGood);
        game.AddFile("SOUND/BGM/tone.ogg", OggSine(500, 0.6));
        game.Run(100, c.input);  // 1.6 s
        const std::vector<std::int16_t>& mix = game.mix();
        const int steady = Peak(mix, MsToSample(100), MsToSample(200));
        ASSERT_GT(steady, 2000);
        // 5 ms blocks: the last at the full level and the first silent one.
        const std::size_t block = MsToSample(5);
        std::size_t lastFull = 0, firstSilent = 0;
        for (std::size_t b = MsToSample(100); b + block <= mix.size(); b += block) {
            const int peak = Peak(mix, b, b + block);
            if (peak >= steady * 9 / 10) lastFull = b + block;
            if (peak < 20 && firstSilent == 0) firstSilent = b;
        }
        if (c.minFadeMs < 0) {
            EXPECT_EQ(firstSilent, 0u) << "silent at " << SampleToMs(firstSilent) << " ms";
            continue;
        }
        ASSERT_GT(firstSilent, 0u) << "the music never stopped\n" << game.err();
        const double fadeMs = SampleToMs(firstSilent) - SampleToMs(lastFull);
        EXPECT_GE(fadeMs, c.minFadeMs);
        EXPECT_LE(fadeMs, c.maxFadeMs);
        EXPECT_LT(Peak(mix, firstSilent, mix.size()), 20) << "sound after the stop";
    }
}

TEST(SoundE2E, EffectsLastTheirLength) {
    // An effect played once sounds for the length of its file at any rate;
    // one looped sounds until it is stopped.
    struct Case {
        const char* what;
        int rate, channels;
        double seconds;
        std::string commands;
        double expectMs;
        int frames;
    } cases[] = {
        {"once, 44100 Hz mono", 44100, 1, 0.3, "@se_play 3\r\n", 300, 30},
        {"once, 22050 Hz stereo", 22050, 2, 0.3, "@se_play 3\r\n", 300, 30},
        {"once, 11025 Hz mono", 11025, 1, 0.5, "@se_play 3\r\n", 500, 45},
        {"looped and stopped", 44100, 1, 0.1, "@se_loop 3\r\n@wait 500\r\n@se_stop 3\r\n", 500, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundGame game("@se_load 3,beep.wav\r\n" + c.commands + kWaitForGood);
        game.AddFile("SOUND/SE/beep.wav", WavSine(1000, c.seconds, c.rate, c.channels));
        game.Run(c.frames);
        ASSERT_TRUE(HasLine(game.lines(), "SE loaded.. [SOUND\\SE\\beep.wav](DISK 0ms)"))
            << game.err();
        const auto [first, last] = LoudSpan(game.mix(), 200);
        ASSERT_LT(first, last) << "no effect heard";
        // The wait is counted in whole frames: one frame of slack for it.
        EXPECT_NEAR(SampleToMs(last - first), c.expectMs,
                    c.commands.find("@wait") != std::string::npos ? 20 : 4);
    }
}

TEST(SoundE2E, EightBitEffectsAndDataChunksCutByTheFileEndAreHeard) {
    // Each effect is heard as its 16-bit original is: an 8-bit file within
    // its coarser step, a file whose data chunk claims twice the bytes that
    // follow (the whole sound is there) exactly, with a log line.
    std::string cut = WavSine(1000, 0.3);  // 26460 bytes of samples
    cut[40] = '\xB8';                      // the data chunk says 52920
    cut[41] = '\xCE';
    struct Case {
        const char* what;
        std::string bytes;
        std::string reference;
        int tolerance;
        const char* logged;
    };
    const Case cases[] = {
        {"8-bit mono", Wav8Sine(1000, 0.3), WavSine(1000, 0.3), 300, nullptr},
        {"8-bit stereo 22050 Hz", Wav8Sine(1000, 0.3, 22050, 2), WavSine(1000, 0.3, 22050, 2), 300,
         nullptr},
        {"data chunk past the end", cut, WavSine(1000, 0.3), 0,
         "SOUND\\SE\\beep.wav: the data chunk says 52920 bytes but the file ends before; "
         "playing the 26460 bytes there"},
    };
    auto mixOf = [](const std::string& bytes, std::vector<std::string>* lines) {
        SoundGame game("@se_load 3,beep.wav\r\n@se_play 3\r\n" + std::string(kWaitForGood));
        game.AddFile("SOUND/SE/beep.wav", bytes);
        game.Run(30);
        EXPECT_TRUE(HasLine(game.lines(), "SE loaded.. [SOUND\\SE\\beep.wav]")) << game.err();
        if (lines) *lines = game.lines();
        return game.mix();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        const std::vector<std::int16_t> mix = mixOf(c.bytes, &lines);
        const std::vector<std::int16_t> reference = mixOf(c.reference, nullptr);
        if (c.logged) {
            EXPECT_TRUE(HasLine(lines, c.logged));
        }
        const auto [first, last] = LoudSpan(mix, 200);
        ASSERT_LT(first, last) << "no effect heard";
        EXPECT_NEAR(SampleToMs(last - first), 300, 4);
        EXPECT_NEAR(RisingCrossings(mix, first, first + MsToSample(100)), 100, 1);
        ASSERT_EQ(mix.size(), reference.size());
        int worst = 0;
        for (std::size_t i = 0; i < mix.size(); ++i)
            worst = std::max(worst, std::abs(mix[i] - reference[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(SoundE2E, BadSoundFilesAreLoggedAndTheStoryGoesOn) {
    const std::string ogg = OggSine(500, 0.3);
    std::string wav = WavSine(1000, 0.1);
    std::string lying = wav;  // the data chunk claims more bytes than follow
    lying[40] = '\x7F';
    lying[41] = '\x7F';
    std::string twelveBit = wav;  // bits per sample 12
    twelveBit[34] = 12;
    const std::string script =
        "@bgm_play missing.ogg\r\n@bgm_play text.ogg\r\n@bgm_play cut.ogg\r\n"
        "@se_load 0,lying.wav\r\n@se_load 1,twelve.wav\r\n@se_load 2,missing.wav\r\n"
        "@se_play 4\r\n@se_loop 16\r\n@text,0,nothere { あ },nowait\r\n"
        "@OMOIDE_FLAG_SET 1\r\n@bgm_play damaged.ogg\r\n" +
        std::string(kWaitForGood);
    // A longer stream with bytes spoiled inside the body of a page in its
    // middle (so its checksum fails and the page is dropped): the pages before
    // and after the damage still play. Spoiling a fixed share of the file
    // instead could hit the last page, whose position gives the length.
    std::string damaged = OggSine(500, 6.0);
    std::vector<std::size_t> pages;
    for (std::size_t at = damaged.find("OggS"); at != std::string::npos;
         at = damaged.find("OggS", at + 4))
        pages.push_back(at);
    ASSERT_GE(pages.size(), 5u);
    const std::size_t spoil = pages[pages.size() / 2] + 64;
    for (std::size_t i = spoil; i < spoil + 16; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    SoundGame game(script);
    game.AddFile("SOUND/BGM/damaged.ogg", damaged);
    game.AddFile("SOUND/BGM/text.ogg", "this is not an Ogg file\n");
    game.AddFile("SOUND/BGM/cut.ogg", ogg.substr(0, 58));  // the first page only
    game.AddFile("SOUND/SE/lying.wav", lying);
    game.AddFile("SOUND/SE/twelve.wav", twelveBit);
    game.settings().textSpeed = 7;
    game.Run(150);
    const std::vector<std::string> expected = {
        "@bgm_play failed. SOUND\\BGM\\missing.ogg (",
        "@bgm_play failed. SOUND\\BGM\\text.ogg (",
        "@bgm_play failed. SOUND\\BGM\\cut.ogg (",
        "SOUND\\SE\\lying.wav: the data chunk says 32639 bytes but the file ends before",
        "SE loaded.. [SOUND\\SE\\lying.wav]",
        "@se_load failed. SOUND\\SE\\twelve.wav (not 8, 16, 24 or 32 bits per sample)",
        "@se_load failed. SOUND\\SE\\missing.wav (",
        "@se_play failed. 4",
        "コマンド引数に問題があります。",
        "voice play failed. (HDD): ",
        FlagLine(1),
        "BGM loaded.. [SOUND\\BGM\\damaged.ogg]",
    };
    std::size_t at = 0;
    for (const std::string& part : expected) {
        SCOPED_TRACE(part);
        at = LineIndex(game.lines(), part, at);
        ASSERT_LT(at, game.lines().size()) << "missing or out of order:\n" << game.err();
    }
    // Nothing could play before the damaged music, which loops on.
    const std::size_t end = game.mix().size();
    const std::size_t music = LoudSpan(game.mix(), 200).first;
    EXPECT_GE(music, MsToSample(10 * kFrameMs)) << "sound before the damaged music";
    EXPECT_GT(Peak(game.mix(), end - MsToSample(100), end), 2000) << "the damaged music stopped";
}

// Three pages with a voice each; the last page's voice file is missing.
const std::string kVoicedPages =
    "@text,0,va { 一 }\r\n@text,0,vb { 二 }\r\n@text,0,vc { 三 }\r\n@text,0,vd { 四 }\r\n"
    "@OMOIDE_FLAG_SET 1\r\n" +
    std::string(kWaitForGood);

void AddVoices(SoundGame& game) {
    game.AddFile("SOUND/VOICE/va.ogg", OggSine(300, 0.4));
    game.AddFile("SOUND/VOICE/vb.ogg", OggSine(400, 0.4));
    game.AddFile("SOUND/VOICE/vc.ogg", OggSine(600, 0.4));
    game.settings().textSpeed = 7;
}

TEST(SoundE2E, EachPagePlaysItsVoice) {
    // The pages show at once; Return in frames 20, 40, 60 moves on. Each
    // voice sounds until the next page fades it out.
    SoundGame game(kVoicedPages);
    AddVoices(game);
    game.Run(90, "20 key Return\n40 key Return\n60 key Return\n70 key Return\n");
    std::size_t at = 0;
    for (const char* voice : {"va.ogg", "vb.ogg", "vc.ogg"}) {
        SCOPED_TRACE(voice);
        at = LineIndex(game.lines(), "voice play : ", at);
        ASSERT_LT(at, game.lines().size()) << game.err();
        EXPECT_NE(game.lines()[at].find(std::string("SOUND\\VOICE\\") + voice), std::string::npos)
            << game.lines()[at];
        ++at;
    }
    at = LineIndex(game.lines(), "voice play failed. (HDD): ", at);
    ASSERT_LT(at, game.lines().size()) << game.err();
    EXPECT_NE(game.lines()[at].find("vd.ogg"), std::string::npos);
    EXPECT_LT(LineIndex(game.lines(), FlagLine(1), at), game.lines().size());

    // Each page's voice is heard at its own pitch: 30, 40 and 60 periods
    // in 100 ms taken well inside its page.
    const std::vector<std::int16_t>& mix = game.mix();
    const struct { int frame, crossings; } heard[] = {{8, 30}, {28, 40}, {48, 60}};
    for (const auto& h : heard) {
        const std::size_t b = MsToSample(h.frame * kFrameMs);
        EXPECT_NEAR(RisingCrossings(mix, b, b + MsToSample(100)), h.crossings, 1)
            << "frame " << h.frame;
    }
}

TEST(SoundE2E, SkippingOrVoicesOffPlayNoVoice) {
    // Skip mode's key works while the message window is on: the window
    // comes on in frame 2, where the key switches skip mode on before the
    // first page.
    struct Case {
        const char* what;
        std::string input;
        bool voicesOn;
        const char* before = "";
    } cases[] = {
        {"skip mode", "2 key 3\n", true, "@textwindow_fast show\r\n"},
        {"the skip key held", "1 keydown Left Ctrl\n", true},
        {"voices switched off", "20 key Return\n30 key Return\n40 key Return\n50 key Return\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundGame game(c.before + kVoicedPages);
        AddVoices(game);
        game.settings().skipUnread = 1;
        game.settings().voiceEnabled = c.voicesOn ? 1 : 0;
        game.Run(60, c.input);
        EXPECT_FALSE(HasLine(game.lines(), "voice play")) << game.err();
        EXPECT_TRUE(HasLine(game.lines(), FlagLine(1))) << "the pages did not pass";
        EXPECT_LT(Peak(game.mix(), 0, game.mix().size()), 20);
    }
}

TEST(SoundE2E, ThePageLeftOnScreenWhenTheSkipKeyIsLetGoPlaysItsVoice) {
    // Ctrl held from frame 1 passes the first page (a page takes three
    // frames); let go in frame 7 while the second is on screen, which plays
    // its own voice and no other. Return in frame 30 goes on as usual.
    SoundGame game(kVoicedPages);
    AddVoices(game);
    game.Run(50, "1 keydown Left Ctrl\n7 keyup Left Ctrl\n30 key Return\n");
    const std::size_t first = LineIndex(game.lines(), "voice play : ");
    ASSERT_LT(first, game.lines().size()) << game.err();
    EXPECT_NE(game.lines()[first].find("vb.ogg"), std::string::npos) << game.lines()[first];
    EXPECT_FALSE(HasLine(game.lines(), "va.ogg")) << game.err();
    const std::size_t next = LineIndex(game.lines(), "voice play : ", first + 1);
    ASSERT_LT(next, game.lines().size()) << game.err();
    EXPECT_NE(game.lines()[next].find("vc.ogg"), std::string::npos) << game.lines()[next];
    // Silence while Ctrl is held; then the second voice's 400 Hz.
    const std::vector<std::int16_t>& mix = game.mix();
    EXPECT_LT(Peak(mix, 0, MsToSample(7 * kFrameMs)), 20);
    const std::size_t b = MsToSample(10 * kFrameMs);
    EXPECT_NEAR(RisingCrossings(mix, b, b + MsToSample(100)), 40, 1);
}

TEST(SoundE2E, ASavedLoopingEffectLoopsAgainWhenLoaded) {
    // Page 1 is silent; the effect loops from page 2, where slot 0 is saved.
    // A later run loads the slot while page 1 is on screen: only the record
    // can start the effect. The record names it with its folder, and records
    // that name it without (written by earlier builds) load as well.
    const std::string script =
        "@text,0 { 一 }\r\n@se_load 0,rain.wav\r\n@se_loop 0\r\n"
        "@text,0 { 二 }\r\n" +
        std::string(kWaitForGood);
    SoundGame game(script);
    game.AddFile("SOUND/SE/rain.wav", WavSine(500, 0.25));
    game.settings().textSpeed = 7;
    game.Run(30, "10 key Return\n", "first.wav", {"--save-slot", "0:20"});
    const std::filesystem::path slot = game.game().dir() / "SAVE" / "0.dat";
    std::string record = testsupport::ReadFile(slot);
    ASSERT_EQ(record.size(), 6640u) << game.err();
    EXPECT_EQ(std::string(record.c_str() + 2605), "SOUND\\SE\\rain.wav");
    EXPECT_EQ(record[3117], 1) << "loop flag";
    EXPECT_EQ(record[3125], 1) << "playing flag";

    for (const char* name : {"SOUND\\SE\\rain.wav", "rain.wav"}) {
        SCOPED_TRACE(name);
        std::fill(record.begin() + 2605, record.begin() + 2605 + 64, '\0');
        record.replace(2605, std::strlen(name), name);
        testsupport::WriteFile(slot, record);
        game.Run(60, "", "loaded.wav", {"--load-slot", "0:6"});
        EXPECT_FALSE(HasLine(game.lines(), "SE failed")) << game.err();
        EXPECT_LT(Peak(game.mix(), 0, MsToSample(6 * kFrameMs)), 20) << "sound before the load";
        const std::size_t from = MsToSample(10 * kFrameMs), to = MsToSample(55 * kFrameMs);
        EXPECT_NEAR(RisingCrossings(game.mix(), from, to), 500.0 * (to - from) / kRate, 2);
        EXPECT_LT(LongestQuietRun(game.mix(), from, to, 200), MsToSample(5)) << "a gap in the loop";
    }
}

TEST(SoundE2E, TheTimedChoiceTicksWhileItsTimeRuns) {
    // A one-second battle choice left unanswered: "watch01" (a 0.25 s loop
    // at 400 Hz) sounds from the frame after the command until the timeout
    // in frame 64, then "beep02" (0.1 s at 1000 Hz) sounds once.
    const std::string script =
        "@battle_select\r\n{\r\nこたえ,*a,0\r\n},1,*late\r\na:\r\nlate:\r\n"
        "@OMOIDE_FLAG_SET 3\r\n" +
        std::string(kWaitForGood);
    // The interface sounds are read as the effects are: 8-bit files sound
    // the same.
    for (bool eightBit : {false, true}) {
        SCOPED_TRACE(eightBit ? "8-bit" : "16-bit");
        SoundGame game(script);
        game.AddFile("SOUND/SE/SYSTEM/watch01.wav",
                     eightBit ? Wav8Sine(400, 0.25) : WavSine(400, 0.25));
        game.AddFile("SOUND/SE/SYSTEM/beep02.wav",
                     eightBit ? Wav8Sine(1000, 0.1) : WavSine(1000, 0.1));
        game.Run(90);
        ASSERT_TRUE(HasLine(game.lines(), FlagLine(3))) << game.err();
        const std::vector<std::int16_t>& mix = game.mix();
        // Frames 3 to 63: the tick, looping, 40 periods in each 100 ms.
        for (int frame = 3; frame + 7 <= 63; frame += 6) {
            const std::size_t b = MsToSample((frame - 1) * kFrameMs);
            EXPECT_NEAR(RisingCrossings(mix, b, b + MsToSample(100)), 40, 1) << "frame " << frame;
            EXPECT_LE(LongestQuietRun(mix, b, b + MsToSample(100), 200), 10u) << "frame " << frame;
        }
        // The timeout stops the tick and plays one beep of 0.1 s at 1000 Hz:
        // the sound ends 0.1 s after the time is up, with 90 periods in its last
        // 90 ms.
        const auto [first, last] = LoudSpan(mix, 200);
        ASSERT_LT(first, last);
        EXPECT_GE(SampleToMs(last), 1000 + 100);
        EXPECT_LE(SampleToMs(last), 1000 + 100 + 3 * kFrameMs);
        EXPECT_NEAR(RisingCrossings(mix, last - MsToSample(90), last), 90, 2);
    }
}

TEST(SoundE2E, TheDumpIsWrittenHoweverTheRunEnds) {
    // Music plays from frame 3 on; the dump holds every frame that was run,
    // whether the frame count or the window's close ended the run.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::size_t minFrames, maxFrames;
    } cases[] = {
        {"--frames", {"--frames", "12"}, "", 12, 12},
        {"the window closed", {}, "12 quit\n", 11, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture game;
        game.AddText("system", "SCP\\startup.scp",
                     "@bgm_play tone.ogg\r\n" + std::string(kWaitForGood));
        game.Build();
        const std::filesystem::path bgm = game.dir() / "SOUND" / "BGM";
        std::filesystem::create_directories(bgm);
        testsupport::WriteFile(bgm / "tone.ogg", OggSine(500, 0.6));
        std::vector<std::string> args = {"--frame-ms", "16", "--audio-dump", "mix.wav"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!c.input.empty()) {
            args.push_back("--input");
            args.push_back(game.WriteFile("input.txt", c.input).string());
        }
        const testsupport::ProcessResult result = game.Run(args, 60);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The path is taken relative to the folder the engine started in.
        const Dump dump = ReadDump(game.dir() / "mix.wav");
        EXPECT_GE(dump.frames, static_cast<std::size_t>(c.minFrames * 705.6));
        EXPECT_LE(dump.frames, static_cast<std::size_t>(c.maxFrames * 705.6));
        EXPECT_GT(Peak(dump.left, 0, dump.left.size()), 1000);
    }
}

TEST(SoundE2E, ADumpThatCannotBeWrittenFailsTheRun) {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", kWaitForGood);
    game.Build();
    const std::string missingFolder = (game.dir() / "no-such-folder" / "mix.wav").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"without the virtual clock",
         {"--frames", "3", "--audio-dump", "mix.wav"},
         "--audio-dump needs --frame-ms"},
        {"in a missing folder",
         {"--frames", "3", "--frame-ms", "16", "--audio-dump", missingFolder},
         "cannot write the audio dump " + missingFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::ProcessResult result = game.Run(c.args, 60);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace

// ---- Self-voicing: speech synthesized into the mix on the virtual clock.
// The pages are translated into English so that the voice reads words it
// knows; each run starts with "self-voicing on" (about a second), and the
// page is said once that is over.

// The magnitude of the `hz` component of [begin, end) (Goertzel), for
// telling a steady tone from speech over it.
double ToneLevel(const std::vector<std::int16_t>& s, double hz, std::size_t begin,
                 std::size_t end) {
    const double w = 2 * kPi * hz / kRate;
    double s1 = 0, s2 = 0;
    end = std::min(end, s.size());
    for (std::size_t i = begin; i < end; ++i) {
        const double s0 = s[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return std::sqrt(std::max(power, 0.0)) /
           static_cast<double>(std::max<std::size_t>(end - begin, 1));
}

// How many log lines hold `part`.
int CountLines(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

std::string EnglishPo(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const auto& [context, text] : entries) {
        const std::size_t bar = context.find('|');
        po += "\nmsgctxt \"" + context.substr(0, bar) + "\"\nmsgid \"" + context.substr(bar + 1) +
              "\"\nmsgstr \"" + text + "\"\n";
    }
    return po;
}

const std::string kSpokenPage = "Hello, this is the first page.";

TEST(SelfVoicingE2E, APageIsSpokenIntoTheMixOnlyWhileSelfVoicingIsOn) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        bool speaks;
    } cases[] = {
        {"--self-voicing", {"--self-voicing"}, "", true},
        {"the V key", {}, "3 key V\n", true},
        {"both pad sticks", {}, "3 padhold leftstick on\n3 padhold rightstick on\n", true},
        {"off", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundGame game("@text,0 { 一ページ目。 }\r\n" + std::string(kWaitForGood));
        game.game().WriteFile("translations/en.po",
                              EnglishPo({{"SCP/startup.scp:1|一ページ目。", kSpokenPage}}));
        std::vector<std::string> args = {"--lang", "en"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        game.Run(260, c.input, "mix.wav", args);
        EXPECT_EQ(CountLines(game.lines(), "says: " + kSpokenPage), c.speaks ? 1 : 0) << game.err();
        if (c.speaks) {
            EXPECT_EQ(CountLines(game.lines(), "self-voicing on"), 1);
            // The announcement, then the page after it.
            EXPECT_GT(Peak(game.mix(), 0, MsToSample(900)), 1000);
            EXPECT_GT(Peak(game.mix(), MsToSample(1600), MsToSample(3500)), 1000);
        } else {
            EXPECT_LT(Peak(game.mix(), 0, game.mix().size()), 20) << "speech while off";
        }
    }
}

TEST(SelfVoicingE2E, TheNextPageCutsTheSpeechOffAndIsSpokenInstead) {
    const std::string longPage =
        "This page goes on for a long while, with many words that would keep the voice busy "
        "for several seconds more than the player waits.";
    SoundGame game("@text,0 { 一ページ目。 }\r\n@text,0 { 二ページ目。 }\r\n" +
                   std::string(kWaitForGood));
    game.game().WriteFile("translations/en.po",
                          EnglishPo({{"SCP/startup.scp:1|一ページ目。", longPage},
                                     {"SCP/startup.scp:2|二ページ目。", "Two."}}));
    // The long page starts after the announcement (about frame 70); Return
    // at frame 150 and 155 (finishing the reveal, then the next page).
    game.Run(450, "150 key Return\n155 key Return\n", "mix.wav",
             {"--lang", "en", "--self-voicing"});
    const std::size_t first = LineIndex(game.lines(), "says: " + longPage);
    ASSERT_LT(first, game.lines().size()) << game.err();
    EXPECT_LT(LineIndex(game.lines(), "says: Two.", first), game.lines().size()) << game.err();
    // "Two." is over within a second of the page; the long page, left to
    // itself, would still be speaking seconds later.
    EXPECT_GT(Peak(game.mix(), MsToSample(2600), MsToSample(3200)), 1000) << "no second page";
    EXPECT_LT(Peak(game.mix(), MsToSample(4500), game.mix().size()), 20) << "the long page went on";
}

TEST(SelfVoicingE2E, AChoiceSaysItsRowsThenEachRowSelected) {
    SoundGame game("@select {\r\n一つ目,*a\r\n二つ目,*b\r\n}\r\na:\r\nb:\r\n" +
                   std::string(kWaitForGood));
    game.game().WriteFile("translations/en.po",
                          EnglishPo({{"SCP/startup.scp:2|一つ目", "The first way"},
                                     {"SCP/startup.scp:3|二つ目", "The second way"}}));
    game.Run(260, "150 key Down\n200 key Up\n", "mix.wav", {"--lang", "en", "--self-voicing"});
    const std::size_t rows = LineIndex(game.lines(), "says: The first way. The second way");
    ASSERT_LT(rows, game.lines().size()) << game.err();
    const std::size_t second = LineIndex(game.lines(), "says: The second way", rows + 1);
    EXPECT_LT(second, game.lines().size()) << game.err();
    EXPECT_LT(LineIndex(game.lines(), "says: The first way", second), game.lines().size());
}

TEST(SelfVoicingE2E, TheMusicIsLowerWhileSpeechPlays) {
    // A 3 kHz tone as music: its level is read apart from the voice's.
    SoundGame game("@bgm_play tone.ogg\r\n@text,0 { 一ページ目。 }\r\n" +
                   std::string(kWaitForGood));
    game.AddFile("SOUND/BGM/tone.ogg", OggSine(3000, 2.0));
    game.game().WriteFile("translations/en.po",
                          EnglishPo({{"SCP/startup.scp:2|一ページ目。", kSpokenPage}}));
    game.Run(420, "", "mix.wav", {"--lang", "en", "--self-voicing"});
    const auto& mix = game.mix();
    const double during = ToneLevel(mix, 3000, MsToSample(1800), MsToSample(2300));
    const double after = ToneLevel(mix, 3000, MsToSample(5800), MsToSample(6300));
    ASSERT_GT(after, 100) << "no music";
    // 12 dB down is a quarter; a little of the voice falls on 3 kHz too.
    EXPECT_LT(during, after * 0.4) << during << " against " << after;
}

TEST(SelfVoicingE2E, AutoModeStartsItsDelayWhenThePageHasBeenSaid) {
    // Auto mode (its button at frame 10) at its shortest delay, one second.
    SoundGame game(
        "@textwindow_fast show\r\n@text,0 { 一ページ目。 }\r\n@text,0 { 二ページ目。 }\r\n" +
        std::string(kWaitForGood));
    game.game().WriteFile("translations/en.po",
                          EnglishPo({{"SCP/startup.scp:2|一ページ目。", kSpokenPage},
                                     {"SCP/startup.scp:3|二ページ目。", "Two."}}));
    game.settings().autoSpeed = 0;
    game.settings().textSpeed = 7;
    game.Run(450, "10 click 720 436\n11 move 400 100\n", "mix.wav",
             {"--lang", "en", "--self-voicing"});
    const std::size_t first = LineIndex(game.lines(), "says: " + kSpokenPage);
    ASSERT_LT(first, game.lines().size()) << game.err();
    ASSERT_LT(LineIndex(game.lines(), "says: Two.", first), game.lines().size()) << game.err();
    // Between the first page's speech and the second's, the quiet is the
    // delay itself: it began when the voice ended, not when the page showed.
    const auto& mix = game.mix();
    const auto [loudFrom, loudTo] = LoudSpan(mix, 300, MsToSample(1200));
    ASSERT_GT(loudTo, loudFrom);
    const double gapMs =
        SampleToMs(LongestQuietRun(mix, MsToSample(1200), loudTo - MsToSample(150), 300));
    EXPECT_GT(gapMs, 950) << "the delay ran during the speech";
    EXPECT_LT(gapMs, 1150);
}

TEST(SelfVoicingE2E, WithoutTheSpeechServiceARealTimeRunSpeaksThroughEspeakAndGoesOn) {
    // On the real clock the desktop's service is tried first; here it
    // cannot answer.
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp",
                 "@text,0 { 一ページ目。 }\r\n" + std::string(kWaitForGood));
    game.WriteFile("translations/en.po",
                   EnglishPo({{"SCP/startup.scp:1|一ページ目。", kSpokenPage}}));
    game.Build();
    game.SetEnv("SPEECHD_ADDRESS", "unix_socket:" + (game.dir() / "no-such.sock").string());
    const auto r = game.Run({"--frames", "240", "--lang", "en", "--self-voicing"}, 60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = LogLines(r.err);
    EXPECT_EQ(CountLines(lines, "speech-dispatcher does not answer"), 1) << r.err;
    EXPECT_EQ(CountLines(lines, "speaking through espeak-ng"), 1) << r.err;
    EXPECT_EQ(CountLines(lines, "says: " + kSpokenPage), 1) << r.err;
}

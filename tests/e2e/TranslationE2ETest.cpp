// Translations end to end: a small game played by the real engine with a
// gettext PO file in its "translations" folder, headless on the virtual
// clock, checked by the pixels of the message window, the name plate and
// the choice rows, and by the log.
//
// The game: a blue background, a black message window drawn at alpha 204
// (so white text stands out), the speakers on the script's third line.
// Frame timing: frame 1 starts the story, frame 4 shows the window, frame 5
// runs the first command of the test's body, which stands on line 5.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "save/SystemData.h"

namespace {

constexpr int kP = 5;         // the frame of the first page
constexpr int kBodyLine = 5;  // the script line of the body's first line
// The text area of the window (at y 444): lines 32 apart from y 456.
constexpr int kTextLeft = 20, kTextRight = 780;
constexpr int kLineTop = 456;

struct Ink {
    int left = -1, right = -1;
    bool Any() const { return left >= 0; }
    int Width() const { return Any() ? right - left + 1 : 0; }
};

// The columns of a rectangle holding text: pixels whose every channel is
// 0xC0 or more (white glyphs over the dark window).
Ink InkIn(const Screenshot& shot, int left, int top, int right, int bottom) {
    Ink ink;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t c = shot.At(x, y);
            if (c == 0xFFFFFFFFu || (c >> 16 & 0xFF) < 0xC0 || (c >> 8 & 0xFF) < 0xC0 ||
                (c & 0xFF) < 0xC0)
                continue;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
        }
    }
    return ink;
}

Ink LineInk(const Screenshot& shot, int line) {
    return InkIn(shot, kTextLeft, kLineTop + 32 * line, kTextRight, kLineTop + 32 * line + 30);
}

// The original's full-width squares: the centre of cell `column` of line 0.
bool ShowsSquare(const Screenshot& shot, int column) {
    const std::uint32_t c = shot.At(28 + 24 * column + 12, kLineTop + 12);
    return (c >> 16 & 0xFF) >= 0xC0 && (c & 0xFF) >= 0xC0;
}

std::string Context(int bodyLine) {
    return "SCP/startup.scp:" + std::to_string(kBodyLine + bodyLine - 1);
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out + "\"";
}

struct Entry {
    std::string context, id, text;
};

std::string Po(const std::vector<Entry>& entries) {
    std::string po =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"X-Font-Family: Liberation Sans\\n\"\n\n";
    for (const Entry& e : entries)
        po += "msgctxt " + Quoted(e.context) + "\nmsgid " + Quoted(e.id) + "\nmsgstr " +
              Quoted(e.text) + "\n\n";
    return po;
}

// The speakers: 0 narrates in white without a plate, 1 "アカ" in white with one.
constexpr const char* kSpeakers = "@def_text { 0 地 0FFF off 1 アカ 0FFF on }\r\n";

class TranslatedGame {
  public:
    explicit TranslatedGame(const std::string& body) {
        game_.AddText("system", "SCP\\startup.scp",
                      "@bg_load blue.png\r\n@bg_change 0\r\n" + std::string(kSpeakers) +
                          "@textwindow_fast show\r\n" + body);
        game_.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF0000FFu));
        game_.AddBytes("system", "textbox\\textbox_bg1.png", SolidPng(256, 256, 0xFF000000u));
        game_.AddBytes("system", "textbox\\textbox_bg2.png", SolidPng(256, 256, 0xFF000000u));
    }
    void Translate(const std::string& po) { game_.WriteFile("translations/en.po", po); }
    save::SystemData& settings() { return settings_; }

    // Runs `frames` frames with screenshots at the listed frames; extra
    // arguments (--lang, slots) as given.
    void Run(int frames, const std::vector<int>& shots, const std::string& input,
             const std::vector<std::string>& extra = {"--lang", "en"}) {
        if (!built_) {
            game_.Build();
            ASSERT_TRUE(save::WriteSystemData(game_.dir().string(), settings_, true));
            built_ = true;
        }
        std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        for (int f : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":shot" + std::to_string(f) + ".png");
        }
        if (!input.empty()) {
            args.push_back("--input");
            args.push_back(game_.WriteFile("input.txt", input).string());
        }
        const testsupport::ProcessResult result = game_.Run(args, 120);
        err_ = result.err;
        ASSERT_EQ(result.exitCode, 0) << result.err;
        for (int f : shots) {
            shots_[f] = ReadScreenshot(game_.dir() / ("shot" + std::to_string(f) + ".png"));
            ASSERT_FALSE(shots_[f].Empty()) << "no screenshot of frame " << f;
        }
    }
    const Screenshot& Shot(int frame) { return shots_[frame]; }
    int LogCount(const std::string& part) const {
        int count = 0;
        for (const std::string& line : LogLines(err_))
            if (line.find(part) != std::string::npos) ++count;
        return count;
    }
    const std::string& Err() const { return err_; }

  private:
    GameFixture game_;
    save::SystemData settings_;
    std::string err_;
    std::map<int, Screenshot> shots_;
    bool built_ = false;
};

std::string At(int frame, const std::string& event) {
    return std::to_string(frame) + " " + event + "\n";
}

const std::string kLong =
    "The quick brown fox jumps over the lazy dog while the morning light spills across the "
    "quiet valley, and the river hums a song that nobody in the village remembers any more.";

TEST(TranslationE2E, APageWrapsWithinTheWindowAndRevealsAtTheTextSpeed) {
    TranslatedGame game("@text,0 { ■■■ }\r\n@wait 100000\r\n");
    game.Translate(Po({{Context(1), "■■■", kLong}}));
    game.settings().textSpeed = 5;  // a cluster every 2 frames
    game.Run(kP + 400, {kP + 20, kP + 399}, "");
    // Early on: a few clusters of the first line only.
    const Ink early = LineInk(game.Shot(kP + 20), 0);
    ASSERT_TRUE(early.Any());
    EXPECT_LT(early.right, 28 + 200);
    EXPECT_FALSE(LineInk(game.Shot(kP + 20), 1).Any());
    // The whole page: three lines, none past the text area's 720 pixels.
    for (int line = 0; line < 3; ++line) {
        const Ink ink = LineInk(game.Shot(kP + 399), line);
        EXPECT_TRUE(ink.Any()) << "line " << line;
        EXPECT_LE(ink.right, 28 + 720) << "line " << line;
    }
    EXPECT_FALSE(ShowsSquare(game.Shot(kP + 399), 0) && ShowsSquare(game.Shot(kP + 399), 2));
    EXPECT_EQ(game.LogCount("smaller"), 0) << game.Err();
}

TEST(TranslationE2E, WaitMarkersSplitATranslatedPageIntoClickSections) {
    TranslatedGame game("@text,0 { ■▽■ }\r\n@wait 100000\r\n");
    game.Translate(Po({{Context(1), "■▽■", "First part.▽\nSecond part."}}));
    game.settings().textSpeed = 7;
    game.Run(kP + 6, {kP + 1, kP + 2, kP + 5}, At(kP + 3, "click 400 300"));
    EXPECT_TRUE(LineInk(game.Shot(kP + 1), 0).Any());
    EXPECT_FALSE(LineInk(game.Shot(kP + 1), 1).Any()) << "stopped at the marker";
    EXPECT_FALSE(LineInk(game.Shot(kP + 2), 1).Any());
    EXPECT_TRUE(LineInk(game.Shot(kP + 5), 1).Any()) << "the click goes on";
}

TEST(TranslationE2E, TheSwitchKeyShowsTheOriginalAndTheTranslationInPlace) {
    TranslatedGame game("@text,0 { ■■■ }\r\n@wait 100000\r\n");
    game.Translate(Po({{Context(1), "■■■", "\nOn the second line."}}));
    game.settings().textSpeed = 7;
    game.Run(kP + 11, {kP + 3, kP + 6, kP + 10}, At(kP + 4, "key F11") + At(kP + 8, "key F11"));
    EXPECT_TRUE(LineInk(game.Shot(kP + 3), 1).Any());
    EXPECT_FALSE(ShowsSquare(game.Shot(kP + 3), 0));
    EXPECT_TRUE(ShowsSquare(game.Shot(kP + 6), 2)) << "the original, whole";
    EXPECT_FALSE(LineInk(game.Shot(kP + 6), 1).Any());
    EXPECT_TRUE(LineInk(game.Shot(kP + 10), 1).Any()) << "the translation again";
    EXPECT_FALSE(ShowsSquare(game.Shot(kP + 10), 0));
}

TEST(TranslationE2E, TheSwitchKeyLeavesAClearedWindowEmpty) {
    // The page is passed and the window cleared; switching to the original
    // and back to the translation brings no page back.
    TranslatedGame game("@text,0 { ■■■ }\r\n@text_clear\r\n@wait 100000\r\n");
    game.Translate(Po({{Context(1), "■■■", "\nOn the second line."}}));
    game.settings().textSpeed = 7;
    game.Run(kP + 14, {kP + 6, kP + 9, kP + 13},
             At(kP + 3, "click 400 300") + At(kP + 8, "key F11") + At(kP + 11, "key F11"));
    for (int frame : {kP + 6, kP + 9, kP + 13}) {
        EXPECT_FALSE(LineInk(game.Shot(frame), 1).Any()) << frame;
        EXPECT_FALSE(ShowsSquare(game.Shot(frame), 0)) << frame;
    }
}

// Each target sets a numbered memories flag, whose log line says where the
// story went.
std::string Target(const std::string& label, int flag) {
    return label + ":\r\n@OMOIDE_FLAG_SET " + std::to_string(flag) + "\r\n@wait 100000\r\n";
}
std::string FlagLine(int flag) {
    return "思い出フラグ[" + std::to_string(flag) + "]を設定しました。";
}

TEST(TranslationE2E, SpeakerChoiceRowsAndBattleAnswersShowAndChooseTheirTargets) {
    struct Case {
        const char* what;
        std::string body;  // lines 1..3 of the body: page, command, rows
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {"select",
         "@text,1 { ■ }\r\n@select {\r\n一つ目,*a\r\n二つ目,*b\r\n}\r\n",
         {{Context(3), "一つ目", "Go to the river"},
          {Context(4), "二つ目", "Stay at home and read a long book"}}},
        {"battle",
         "@text,1 { ■ }\r\n@battle_select {\r\n逃げる,*a,0\r\n戦う,*b,0\r\n},30,*c\r\n",
         {{Context(3), "逃げる", "Run away"}, {Context(4), "戦う", "Stand and fight to the end"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TranslatedGame game(c.body + Target("a", 1) + Target("b", 2) + Target("c", 3));
        std::vector<Entry> entries = c.entries;
        entries.push_back({"speaker", "アカ", "Akane the Brave"});
        game.Translate(Po(entries));
        game.settings().textSpeed = 7;
        // The page, a click, then the rows: down to the second and decide.
        game.Run(kP + 30, {kP + 2, kP + 12},
                 At(kP + 4, "click 400 300") + At(kP + 14, "key Down") + At(kP + 16, "key Return"));
        // The name plate's translated name, wider than the two characters.
        EXPECT_GT(InkIn(game.Shot(kP + 2), 0, 444 - 48, 224, 444).Width(), 100);
        // The rows in their translations: the longest far wider than any
        // original's three characters.
        EXPECT_GT(InkIn(game.Shot(kP + 12), 144, 100, 656, 440).Width(), 250);
        EXPECT_EQ(game.LogCount(FlagLine(2)), 1) << game.Err();
        EXPECT_EQ(game.LogCount(FlagLine(1)), 0);
    }
}

TEST(TranslationE2E, TheTextHistoryShowsPagesInTheTranslation) {
    TranslatedGame game("@text,0 { ■■■ }\r\n@text,0 { ■ }\r\n@wait 100000\r\n");
    game.Translate(Po({{Context(1), "■■■", "\nThe first page."}}));
    game.settings().textSpeed = 7;
    // The second page from the click on; the history opens on the first.
    game.Run(kP + 30, {kP + 26}, At(kP + 3, "click 400 300") + At(kP + 25, "key PageUp"));
    EXPECT_TRUE(LineInk(game.Shot(kP + 26), 1).Any()) << "the translation on the second line";
    EXPECT_FALSE(ShowsSquare(game.Shot(kP + 26), 0));
}

TEST(TranslationE2E, ASlotSavedInTheTranslationLoadsInTheOriginalAndBack) {
    TranslatedGame game("@text,0 { ■■■ }\r\n@wait 100000\r\n");
    game.Translate(Po({{Context(1), "■■■", "\nSaved in English."}}));
    game.settings().textSpeed = 7;
    game.Run(kP + 6, {}, "", {"--lang", "en", "--save-slot", "0:" + std::to_string(kP + 3)});
    struct Case {
        const char* lang;
        bool translated;
    };
    for (const Case& c : {Case{"C", false}, Case{"en", true}}) {
        SCOPED_TRACE(c.lang);
        game.Run(kP + 12, {kP + 10}, "",
                 {"--lang", c.lang, "--load-slot", "0:" + std::to_string(kP)});
        EXPECT_EQ(LineInk(game.Shot(kP + 10), 1).Any(), c.translated);
        EXPECT_EQ(ShowsSquare(game.Shot(kP + 10), 2), !c.translated);
    }
}

TEST(TranslationE2E, TheSaveScreenDrawsItsTextsAndTheListingsInTheTranslation) {
    // Hot key 1 opens the save screen over the story: slot 0 holds a save
    // with its date and the script's comment, the other slots are empty and
    // say so. Each kind of text, translated alone, changes what is drawn.
    TranslatedGame game("@SET_COMMENT 朝の部屋\r\n@text,0 { ■ }\r\n@wait 100000\r\n");
    game.settings().textSpeed = 7;
    game.Translate(Po({}));
    game.Run(kP + 6, {}, "", {"--lang", "C", "--save-slot", "0:" + std::to_string(kP + 3)});
    const auto saveScreen = [&game](const char* lang) {
        game.Run(kP + 60, {kP + 59}, At(kP + 3, "key 1"), {"--lang", lang});
        return game.Shot(kP + 59);
    };
    const Screenshot original = saveScreen("C");
    std::vector<Entry> weekdays;
    for (const char* day : {"日", "月", "火", "水", "木", "金", "土"})
        weekdays.push_back({"engine", day, "Someday"});
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {"an empty slot's text", {{"engine", "-- NO DATA --", "(nothing saved here yet)"}}},
        {"the save's comment", {{"save comment", "朝の部屋", "Morning, in Mika's room"}}},
        {"the weekday of the save's date", weekdays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.Translate(Po(c.entries));
        const Screenshot translated = saveScreen("en");
        int differing = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) differing += original.At(x, y) != translated.At(x, y);
        EXPECT_GT(differing, 100);
    }
}

TEST(TranslationE2E, ABrokenFileOrAMismatchedPageShowsTheOriginalWithALogLine) {
    struct Case {
        const char* what;
        std::string po;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"a file that does not parse", Po({}) + "msgid \"unterminated\n",
         "en.po:7: end-of-line within string; the original is played"},
        {"wait markers that differ",
         Po({{Context(1), "■▽■", "No marker here."}, {Context(2), "■▽■", "No marker."}}),
         "the translation's wait markers differ in number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TranslatedGame game("@text,0 { ■▽■ }\r\n@text,0 { ■▽■ }\r\n@wait 100000\r\n");
        game.Translate(c.po);
        game.settings().textSpeed = 7;
        game.Run(kP + 12, {kP + 2}, At(kP + 4, "click 400 300") + At(kP + 6, "click 400 300"));
        EXPECT_TRUE(ShowsSquare(game.Shot(kP + 2), 0)) << "the original";
        EXPECT_FALSE(LineInk(game.Shot(kP + 2), 1).Any());
        // Said once for each page, however often the page shows.
        EXPECT_GE(game.LogCount(c.said), 1) << game.Err();
    }
}

}  // namespace

namespace {

// The rows of the text area holding ink: the height of the glyphs drawn.
int InkHeight(const Screenshot& shot) {
    int top = -1, bottom = -1;
    for (int y = kLineTop - 8; y < kLineTop + 100; ++y)
        if (InkIn(shot, kTextLeft, y, kTextRight, y + 1).Any()) {
            if (top < 0) top = y;
            bottom = y;
        }
    return top < 0 ? 0 : bottom - top + 1;
}

TEST(TranslationE2E, ReadabilityKeysMakeTheWindowOpaqueAndTheTextLargerAndAreRemembered) {
    TranslatedGame game("@text,0 { ■■■ }\r\n@wait 100000\r\n");
    game.Translate(Po({{Context(1), "■■■", "Readable Text"}}));
    game.settings().textSpeed = 7;
    // O makes the window opaque; T twice takes the text from 24 to 32.
    game.Run(kP + 10, {kP + 2, kP + 9},
             At(kP + 4, "key O") + At(kP + 5, "key T") + At(kP + 7, "key T"));
    // The black window over the blue background: at four fifths a little
    // blue shows through; opaque, none.
    const std::uint32_t before = game.Shot(kP + 2).At(600, 570);
    const std::uint32_t after = game.Shot(kP + 9).At(600, 570);
    EXPECT_GT(before & 0xFF, 30U) << std::hex << before;
    EXPECT_EQ(after & 0xFFFFFF, 0U) << std::hex << after;
    const int small = InkHeight(game.Shot(kP + 2));
    const int large = InkHeight(game.Shot(kP + 9));
    EXPECT_GT(small, 10);
    EXPECT_GE(large * 100, small * 125) << small << " then " << large;
    EXPECT_EQ(game.LogCount("translated text size 32"), 1) << game.Err();

    // The next run starts with both, from the preferences file.
    game.Run(kP + 3, {kP + 2}, "");
    EXPECT_EQ(game.Shot(kP + 2).At(600, 570) & 0xFFFFFF, 0U);
    EXPECT_EQ(InkHeight(game.Shot(kP + 2)), large);
}

}  // namespace

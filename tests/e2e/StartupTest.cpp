/*
 * Runs the built engine as a child process against fixture games and checks how it starts. It
 * covers the log steps in order, failure messages and exit codes for missing or damaged packages
 * and for the settings entry, and the defaults and options written to system.dat. It also covers
 * stop signals while a message box waits, starting with a bare folder argument, a second copy
 * handing off to the first, and refusal of an unknown option. Each case makes a fresh GameFixture,
 * calls Build before running, then reads stderr and files in the game's folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "GameFixture.h"
#include "platform/Sjis.h"

namespace {
namespace fs = std::filesystem;

// Returns the run's stderr unchanged; the failure test looks for its message through this rather
// than in r.err directly.
std::string Utf8Err(const testsupport::ProcessResult& r) {
    return r.err;
}

TEST(Startup, HeadlessRunLogsTheStartUpStepsInOrderAndExitsCleanly) {
    GameFixture game;
    game.Build();
    auto r = game.Run({"--frames", "60", "--frame-ms", "16"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> expected = {
        "[ : 0] テストゲーム Version 1.00 BUILD 1 (2007/12/06)を起動しました。",
        "[ : 0] フルインストール",
        "[InitInstance : 0] DirectSound Create",
        "[ : 0] Calling gDirectX9.Initialize()",
        "[ : 0] Enter mainloop",
    };
    // A subsequence match: at advances only on a line exactly equal to the next expected text, so
    // other log lines may come between. If "Enter mainloop" appeared before "DirectSound Create",
    // at would stop at 2 and the check fails.
    std::vector<std::string> lines = LogLines(r.err);
    size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << "log was:\n" << r.err;
    // No system.dat before: the defaults are written at once.
    EXPECT_EQ(fs::file_size(game.dir() / "system.dat"), 252u);
}

TEST(Startup, FailuresShowTheirMessageAndExitCodeAndNameFolderFileAndReason) {
    struct Case {
        const char* omit;     // package left out, or "" for the settings entry
        const char* damaged;  // what the left-out package's file holds instead
        int exitCode;
        const char* message;
        const char* why;
    } cases[] = {
        {"system", nullptr, 255, "system.pkd not found. Initialize failed.",
         "cannot open package system.pkd: No such file or directory"},
        {"system", "not a package at all", 255, "system.pkd not found. Initialize failed.",
         "system.pkd is not a package (no PACK header)"},
        {"", nullptr, 255, "アプリケーション初期化情報の取得に失敗しました。",
         "system.pkd holds no usable CONFIG\\APPDATA.TXT"},
        {"thumb", nullptr, 0, "テストゲーム: thumb.pkd not found. Initialize failed.",
         "cannot open package thumb.pkd: No such file or directory"},
        {"bg", "PACK", 0, "テストゲーム: bg.pkd not found. Initialize failed.",
         "bg.pkd is too short to be a package"},
        {"chr", nullptr, 0, "テストゲーム: chr.pkd not found. Initialize failed.",
         "cannot open package chr.pkd: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameFixture game;
        if (*c.omit)
            game.Omit(c.omit);
        else
            game.AddText("system", "CONFIG\\APPDATA.TXT", "");
        game.Build();
        // Written after Build so it takes the place of the built package file; with nullptr the
        // left-out package simply stays absent.
        if (c.damaged) game.WriteFile(std::string(c.omit) + ".pkd", c.damaged);
        auto r = game.Run({"--frames", "5", "--frame-ms", "16"}, 60);
        // System and settings failures end with 255, while thumb, bg and chr failures still end
        // with 0.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
        EXPECT_NE(Utf8Err(r).find(c.message), std::string::npos) << r.err;
        // The expected line names the game folder by its canonical path, so a symlinked temp
        // folder still matches.
        const std::string said = "advplay: cannot start the game in " +
                                 fs::canonical(game.dir()).string() + ": " + c.why + "\n";
        EXPECT_NE(r.err.find(said), std::string::npos) << said << r.err;
        // No case reaches the main loop, not even those that exit with 0.
        EXPECT_EQ(r.err.find("Enter mainloop"), std::string::npos);
    }
}

// A message box that waits (a headless run stands one in for as long as
// ADVPLAY_HEADLESS_BOX_WAITS says) ends at SIGTERM or SIGINT with the
// status the signal gives, instead of waiting for a click.
TEST(Startup, AStopSignalEndsTheRunWhileAMessageBoxWaits) {
    for (const char* signal : {"TERM", "INT"}) {
        SCOPED_TRACE(signal);
        GameFixture game;
        game.Omit("system");
        game.Build();
        // timeout sends the signal after a second and exits with the status
        // the engine ended with: 128 + the signal's number when it killed it.
        const auto r = testsupport::RunProcess(
            "/usr/bin/timeout",
            {"--preserve-status", "-s", signal, "1", ADVPLAY_EXE, "--game", game.dir().string(),
             "--headless"},
            game.dir(),
            {{"ADVPLAY_HEADLESS_BOX_WAITS", "60"}, {"XDG_RUNTIME_DIR", game.runtimeDir().string()}},
            90);
        // TERM is signal 15 and INT is signal 2, so the expected statuses are 143 and 130.
        EXPECT_EQ(r.exitCode, std::string(signal) == "TERM" ? 128 + 15 : 128 + 2) << r.err;
        EXPECT_NE(r.err.find("system.pkd not found. Initialize failed."), std::string::npos);
    }
}

// "advplay DIR", as a desktop's "Open with" starts it, plays the game in
// DIR from anywhere.
TEST(Startup, AGameFolderGivenAloneStartsTheGame) {
    GameFixture game;
    game.Build();
    // Started from an unrelated working directory, so the game folder can only come from the bare
    // first argument.
    const testsupport::TempDir elsewhere;
    const auto r = testsupport::RunProcess(
        ADVPLAY_EXE,
        {game.dir().string(), "--headless", "--log-stderr", "--frames", "5", "--frame-ms", "16"},
        elsewhere.path(), {{"XDG_RUNTIME_DIR", game.runtimeDir().string()}}, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Enter mainloop"), std::string::npos) << r.err;
}

TEST(Startup, MissingSettingsEntryIsLogged) {
    GameFixture game;
    game.AddText("system", "CONFIG\\APPDATA.TXT", "");
    game.Build();
    auto r = game.Run({"--frames", "5"}, 60);
    EXPECT_NE(r.err.find("[ : 0] コンフィグファイル CONFIG\\APPDATA.TXT の読み込みに失敗しました"),
              std::string::npos)
        << r.err;
}

TEST(Startup, GameOptionsReachSystemDataAsSpecified) {
    struct Case {
        const char* option;
        int byte0;
        int byte109;
    } cases[] = {
        {"-full", 1, 1},  // display options act on this run only
        {"-window", 1, 1},
        {"-low_movie", 1, 0},  // the movie setting is saved
    };
    // byte0 and byte109 are the values expected at those offsets of system.dat after one run with
    // the option.
    for (const Case& c : cases) {
        GameFixture game;
        game.Build();
        auto r = game.Run({"--frames", "3", "--frame-ms", "16", c.option}, 60);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string data = testsupport::ReadFile(game.dir() / "system.dat");
        // The file must be exactly 252 bytes before single bytes are read from it.
        ASSERT_EQ(data.size(), 252u);
        EXPECT_EQ(static_cast<unsigned char>(data[0]), c.byte0) << c.option;
        EXPECT_EQ(static_cast<unsigned char>(data[109]), c.byte109) << c.option;
    }
}

TEST(Startup, DamagedSystemDataIsReplacedByDefaults) {
    GameFixture game;
    game.Build();
    // A 5-byte file; after the run it is back to the full 252 bytes.
    testsupport::WriteFile(game.dir() / "system.dat", "short");
    auto r = game.Run({"--frames", "3", "--frame-ms", "16"}, 60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(fs::file_size(game.dir() / "system.dat"), 252u);
}

TEST(Startup, SecondCopyRaisesTheFirstAndExitsZero) {
    GameFixture game;
    game.Build();
    // The first copy runs on the real clock for a few seconds.
    auto first = std::async(std::launch::async, [&] { return game.Run({"--frames", "400"}, 120); });
    bool listening = false;
    // Polls up to 200 times at 50 ms, about 10 seconds, for a .sock file in the runtime folder,
    // taken as a sign that the first copy is listening.
    for (int i = 0; i < 200 && !listening; ++i) {
        for (const auto& e : fs::directory_iterator(game.runtimeDir()))
            if (e.path().extension() == ".sock") listening = true;
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(listening) << "first copy never opened its window";
    auto second = game.Run({"--frames", "5", "--frame-ms", "16"}, 60);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The second copy must end with 0 without ever entering its main loop.
    EXPECT_EQ(second.err.find("Enter mainloop"), std::string::npos) << second.err;
    auto firstResult = first.get();
    EXPECT_EQ(firstResult.exitCode, 0) << firstResult.err;
}

TEST(Startup, UnknownEngineOptionIsRefused) {
    GameFixture game;
    game.Build();
    auto r = game.Run({"--bogus"}, 30);
    // An unknown engine option ends the run with exit code 2.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos);
}

}  // namespace

#include "app/Entry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/DirectX9.h"
#include "app/Log.h"
#include "app/MainLoop.h"
#include "app/Options.h"
#include "app/Version.h"
#include "app/WindowMemory.h"
#include "audio/SoundChannels.h"
#include "audio/SoundDevice.h"
#include "harness/InputRecorder.h"
#include "harness/Screenshot.h"
#include "harness/ScriptedInput.h"
#include "input/CInput.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/SaveFolder.h"
#include "platform/SingleInstance.h"
#include "platform/Sjis.h"
#include "platform/Window.h"
#include "resource/PackArchive.h"
#include "save/SaveFolderFiles.h"
#include "save/SaveSlots.h"
#include "save/SystemData.h"

namespace {

constexpr const char* kVersion = "Version 1.00 BUILD 1 (2007/12/06)";

struct Shell {
    app::Options options;
    app::AppSettings settings;
    platform::Window window;
    platform::SingleInstance instance;
    std::unique_ptr<harness::ScriptedInput> script;  // --input
    harness::InputRecorder recorder;                 // --record
    std::vector<harness::Screenshots::Request> screenshots;
    std::string audioDump;  // --audio-dump, made absolute
    bool audioDumpOpen = false;
    platform::WindowPlacement placement;  // where the window opened
    // The window is remembered between runs of a player, never between runs
    // of tests (headless, or on the virtual clock), which must repeat exactly.
    bool RemembersWindow() const { return !options.headless && options.frameMs == 0; }
};

void Box(const std::string& sjisText, const std::string& sjisCaption,
         platform::BoxIcon icon = platform::BoxIcon::None) {
    platform::ShowMessageBox(sjisText, sjisCaption, icon);
}

// A start that fails keeps the message box's own words; stderr and the log
// also name the folder, the file and the reason, which the box does not.
void SayWhyStartFailed(const std::string& why) {
    std::error_code error;
    const std::string line =
        "cannot start the game in " + std::filesystem::current_path(error).string() + ": " + why;
    app::gLog.Line(2, "Startup", 0, platform::Sjis(line));
    std::fprintf(stderr, "advplay: %s\n", line.c_str());
}

bool OpenPackOrSay(PackArchive& pack, const char* file, const std::string& caption) {
    if (pack.Open(file)) return true;
    SayWhyStartFailed(pack.OpenFailure());
    Box(std::string(file) + " not found. Initialize failed.", caption);
    return false;
}

audio::VolumeSettings VolumesOf(const save::SystemData& system) {
    audio::VolumeSettings v;
    v.musicStep = system.musicVolume;
    v.musicOn = system.musicEnabled != 0;
    v.effectStep = system.seVolume;
    v.effectsOn = system.seEnabled != 0;
    v.voiceStep = system.voiceVolume;
    v.voicesOn = system.voiceEnabled != 0;
    return v;
}

// Creates the window, opens the other packages, loads the system data,
// applies the game's options and creates the devices. 1 on success.
int InitInstance(Shell& shell) {
    shell.placement = app::StartPlacement(shell.RemembersWindow());
    const platform::WindowPlacement& at = shell.placement;
    std::string why;
    if (!shell.window.Create(shell.settings.title, at.x, at.y, at.width, at.height, &why)) {
        app::gLog.Line(2, "InitInstance", 0, "window: " + why);
        return 0;
    }
    shell.window.SetIcons(107, 108);
    app::gLog.Message(1, platform::Sjis("フルインストール"));

    const std::string& caption = shell.settings.title;
    if (!OpenPackOrSay(gThumbPack, "thumb.pkd", caption) ||
        !OpenPackOrSay(gBgPack, "bg.pkd", caption) || !OpenPackOrSay(gChrPack, "chr.pkd", caption))
        return 0;

    CADV& adv = gDirectX9.Adv();
    save::StartupDisplay display = save::ApplyStartupOptions(
        shell.options.gameCommandLine, &adv.System, &adv.WindowModeCopy, platform::SaveFolder());
    bool windowed = display.windowed;

    gInput.Create();

    app::gLog.Line(1, "InitInstance", 0, "DirectSound Create");
    // A deterministic run must not depend on a sound card: its sound is
    // mixed frame by frame on the virtual clock (and can be dumped).
    if (shell.options.frameMs > 0)
        gSoundDevice.CreateStepped();
    else
        gSoundDevice.Create();
    audio::SetUpChannels(gSoundDevice, VolumesOf(adv.System));
    // The interface sounds are loaded by the title's preparation.

    if (!gDirectX9.Create(&shell.window, windowed)) {
        Box(platform::Sjis(
                "DirectX9の作成に失敗しました。\n\nDirectX9.0C 2004 Aug.以降のランタイムが\n"
                "インストールされているか確認してください。"),
            caption, platform::BoxIcon::Error);
        return 0;
    }
    shell.window.Show();
    shell.instance.Listen();
    // Showing the window brings it to the front, which activates it.
    gInput.Reacquire();
    gDirectX9.Adv().SetWindowActive(true);
    return 1;
}

// The entry name of "--start"'s script in the system package: Shift-JIS,
// backslashes, in the folder SCP.
std::string StartScriptEntry(const app::Options& options) {
    std::string name = options.startScript;
    for (char& c : name)
        if (c == '/') c = '\\';
    return "SCP\\" + platform::Sjis(name) + ".scp";
}

// "--save-slot" and "--load-slot" of this frame, after its drawing: a save
// captures the picture just drawn, a load enters the story, whose next turn
// shows the loaded page.
void RunSlotRequests(const std::vector<app::Options::SlotRequest>& requests, int frame) {
    CADV& adv = gDirectX9.Adv();
    for (const app::Options::SlotRequest& r : requests) {
        if (r.frame != frame) continue;
        if (r.save) {
            adv.SaveSlot(r.slot);
        } else if (adv.LoadSlot(r.slot)) {
            adv.ScreenMode = 2;
            adv.ScriptOwnerMode = 6;
        }
    }
}

void WriteLogIfAsked(const Shell& shell) {
    if (!gInput.KeyHeld(platform::key::S) || !gInput.KeyHeld(platform::key::W)) return;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    app::gLog.WriteFile(app::LogFileName(shell.settings.logPrefix, local.tm_year + 1900 - 2000,
                                         local.tm_mon + 1, local.tm_mday));
}

// Reads the input script, opens the record and notes the screenshots. Their
// paths are taken relative to the folder the engine was started in, before
// it moves into the game folder. A malformed script stops start-up.
bool PrepareTestHooks(Shell& shell, int* exitCode) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto absolute = [&](const std::string& p) { return fs::absolute(fs::path(p), ec); };
    const app::Options& o = shell.options;
    if (!o.inputFile.empty()) {
        std::vector<harness::InputEvent> events;
        std::string error;
        if (!harness::LoadInputScript(absolute(o.inputFile), &events, &error)) {
            std::fprintf(stderr, "advplay: %s\n", error.c_str());
            *exitCode = 2;
            return false;
        }
        shell.script = std::make_unique<harness::ScriptedInput>(std::move(events));
    }
    if (!o.recordFile.empty()) {
        std::string why;
        if (!shell.recorder.Open(absolute(o.recordFile), &why)) {
            std::fprintf(stderr, "advplay: cannot write the record %s: %s\n", o.recordFile.c_str(),
                         why.c_str());
            *exitCode = 2;
            return false;
        }
    }
    for (const auto& [frame, path] : o.screenshots)
        shell.screenshots.push_back({frame, absolute(path)});
    if (!o.audioDump.empty()) shell.audioDump = absolute(o.audioDump).string();
    if (!o.saveDir.empty()) shell.options.saveDir = absolute(o.saveDir).lexically_normal().string();
    return true;
}

bool PrepareProcess(Shell& shell, int argc, char** argv, int* exitCode) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (!app::ParseOptions(args, &shell.options, &error)) {
        std::fprintf(stderr, "advplay: %s\n%s", error.c_str(), app::UsageText());
        *exitCode = 2;
        return false;
    }
    if (shell.options.help) {
        std::fputs(app::UsageText(), stdout);
        *exitCode = 0;
        return false;
    }
    if (shell.options.version) {
        std::printf("advplay %s\n", app::Version());
        *exitCode = 0;
        return false;
    }
    if (!PrepareTestHooks(shell, exitCode)) return false;
    if (!shell.options.gameDir.empty() && ::chdir(shell.options.gameDir.c_str()) != 0) {
        std::fprintf(stderr, "advplay: cannot open the game folder %s\n",
                     shell.options.gameDir.c_str());
        *exitCode = 2;
        return false;
    }
    if (!shell.options.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "advplay: no display found; running headless\n");
        shell.options.headless = true;
    }
    if (shell.options.frameMs > 0) platform::UseVirtualClock(shell.options.frameMs);
    app::gLog.SetEchoToStderr(shell.options.logStderr);
    platform::SetMessageBoxesEnabled(!shell.options.headless);
    std::string why;
    if (!platform::Window::InitVideo(shell.options.headless, &why)) {
        std::fprintf(stderr, "advplay: cannot start video: %s\n", why.c_str());
        *exitCode = 2;
        return false;
    }
    return true;
}

// Decides once where the saves go and says so in the log. A game folder that
// takes files keeps them; one that cannot be written sends them to the
// player's own folder, seeded with the files the game folder holds. When that
// folder cannot be made either, the game goes on without saving: the saves
// stay pointed at the game folder, whose files are still read, and every
// write fails there with the message it always gives. A "--save-dir" that
// cannot be made is a bad engine option: the player asked for that folder.
bool ChooseSaveFolder(const Shell& shell) {
    const std::string game = platform::GameFolder();
    const platform::SaveFolderChoice choice =
        platform::ChooseSaveFolder(shell.options.saveDir, shell.settings.title, game);
    std::string line = "saves go to " + choice.folder;
    switch (choice.kind) {
        case platform::SaveFolderKind::GameFolder:
            line += " (the game folder)";
            break;
        case platform::SaveFolderKind::Explicit:
            line += " (--save-dir)";
            break;
        case platform::SaveFolderKind::PerUser:
            line += " (" + choice.why + ")";
            break;
        case platform::SaveFolderKind::Unusable:
            if (!shell.options.saveDir.empty()) {
                std::fprintf(stderr, "advplay: cannot use the save folder %s\n",
                             choice.why.c_str());
                return false;
            }
            app::gLog.Line(2, "SaveFolder", 0,
                           platform::Sjis("no save folder: " + choice.why +
                                          "; the game goes on without saving"));
            return true;
    }
    app::gLog.Line(1, "SaveFolder", 0, platform::Sjis(line));
    if (choice.kind != platform::SaveFolderKind::GameFolder) {
        platform::SetSaveFolder(choice.folder);
        save::CopyMissingSaveFiles(game, choice.folder);
    }
    return true;
}

int RunStartedEngine(Shell& shell, harness::Screenshots& screenshots) {
    if (!gSystemPack.Open("system.pkd")) {
        SayWhyStartFailed(gSystemPack.OpenFailure());
        Box("system.pkd not found. Initialize failed.", "");
        return -1;
    }
    if (!app::ReadAppSettings(gSystemPack, &shell.settings)) {
        SayWhyStartFailed("system.pkd holds no usable CONFIG\\APPDATA.TXT");
        Box(platform::Sjis("アプリケーション初期化情報の取得に失敗しました。"), "");
        return -1;
    }
    switch (shell.instance.Acquire(shell.settings.title)) {
        case platform::SingleInstance::Result::RaisedOther:
            return 0;
        case platform::SingleInstance::Result::OtherWithoutWindow:
        case platform::SingleInstance::Result::First:
            break;
    }
    app::gLog.Message(1,
                      shell.settings.title + " " + kVersion + platform::Sjis("を起動しました。"));
    if (!ChooseSaveFolder(shell)) return 2;
    // A save cut off by a crash or a kill is finished or dropped before any
    // slot is read, so the slots hold whole pairs again.
    save::FinishInterruptedSaves();
    if (InitInstance(shell) != 1) return 0;
    if (!shell.audioDump.empty()) {
        std::string why;
        if (!gSoundDevice.OpenDump(shell.audioDump, &why)) {
            std::fprintf(stderr, "advplay: cannot write the audio dump %s: %s\n",
                         shell.audioDump.c_str(), why.c_str());
            return 2;
        }
        shell.audioDumpOpen = true;
    }

    gDirectX9.SetFrameLimit(shell.options.frames);
    gDirectX9.Device().SetIntegerScaling(shell.options.integerScale);
    gDirectX9.SetRedrawAlways(shell.options.redrawAlways);
    if (!screenshots.Empty() || !shell.options.slotRequests.empty())
        gDirectX9.SetAfterDraw([&](int frame) {
            screenshots.AfterDraw(frame, gDirectX9.Device());
            RunSlotRequests(shell.options.slotRequests, frame);
        });
    if (shell.options.start) gDirectX9.Adv().StartScript = StartScriptEntry(shell.options);
    if (!shell.options.textOut.empty()) {
        std::string why;
        if (!gDirectX9.Adv().TextOut.Open(shell.options.textOut, &why)) {
            std::fprintf(stderr, "advplay: cannot write the text stream %s\n", why.c_str());
            return 2;
        }
    }
    gDirectX9.Adv().LoadTranslation(shell.options.lang);
    gDirectX9.Adv().OpenTranslationFont();
    gDirectX9.Adv().LoadPreferences(shell.options.selfVoicing);
    app::gLog.Message(1, "Calling gDirectX9.Initialize()");
    gDirectX9.Initialize();
    app::gLog.Message(1, "Enter mainloop");
    app::LoopInput io;
    io.script = shell.script.get();
    io.recorder = shell.recorder.IsOpen() ? &shell.recorder : nullptr;
    int code = app::RunMainLoop(shell.window, shell.instance, shell.options.headless, io);
    gDirectX9.SetAfterDraw(nullptr);
    shell.recorder.Close();
    WriteLogIfAsked(shell);
    return code;
}

// Writes the dump of the run's sound, whatever ended the run. Like a missing
// screenshot, a dump that was asked for and not written fails the run; a run
// that failed before opening it has said why already.
bool FinishAudioDump(Shell& shell, int code) {
    if (shell.audioDump.empty()) return true;
    std::string why;
    if (shell.audioDumpOpen) {
        shell.audioDumpOpen = false;
        if (gSoundDevice.CloseDump(&why)) return true;
    } else if (code != 0) {
        return false;
    } else {
        why = "the engine stopped before its sound started";
    }
    std::fprintf(stderr, "advplay: cannot write the audio dump %s: %s\n", shell.audioDump.c_str(),
                 why.c_str());
    return false;
}

}  // namespace

int RunEngine(int argc, char** argv) {
    // A save past the file size limit fails and says so; the old slot stays.
    platform::IgnoreFileSizeSignal();
    Shell shell;
    int exitCode = 0;
    if (!PrepareProcess(shell, argc, argv, &exitCode)) return exitCode;
    harness::Screenshots screenshots(std::move(shell.screenshots));
    int code = RunStartedEngine(shell, screenshots);
    // A deterministic run whose requested picture is missing (not writable,
    // or the run ended before its frame) has failed, even when it ended
    // normally; a run that failed already keeps its own code.
    if (!screenshots.Finish() && code == 0) code = 2;
    if (!FinishAudioDump(shell, code) && code == 0) code = 2;
    // A scene movie or the opening still loaded stops its threads and
    // leaves the mixer before the sound device goes.
    gDirectX9.Adv().Movie.Release();
    gDirectX9.Adv().Opening.End();
    gDirectX9.Adv().Speech.Shutdown();
    audio::StopAllSounds();
    gSoundDevice.Release();
    if (shell.RemembersWindow()) app::RememberPlacement(shell.window, shell.placement);
    shell.window.Destroy();
    shell.instance.Release();
    platform::Window::QuitVideo();
    return code;
}

#pragma once
// A host of the test's making for the screens that own their state: the
// frame's input set by hand, the settings a plain block, and what the screen
// asked of the game counted. The art has no device: what a screen draws goes
// nowhere (drawing is covered end to end), and the pictures it opens are
// missing, which is logged.
#include <future>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/DirectLine.h"
#include "render/InterfaceFont.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "resource/Image.h"
#include "save/SystemData.h"
#include "screens/InGameMenu.h"
#include "screens/ScreenHost.h"
#include "screens/TextHistoryScreen.h"
#include "screens/TitleScreen.h"

namespace screens_test {

class FakeHost final : public screens::ScreenInput,
                       public screens::ScreenArt,
                       public screens::ScreenSettings,
                       public screens::ScreenSlots,
                       public screens::ScreenFlow,
                       public screens::TitleFlow,
                       public screens::StoryView,
                       public screens::HistoryView {
  public:
    // The frame's input; `keys` and `decide` hold for one frame (NextFrame).
    screens::FramePointer pointer{400, 300, false, false};
    bool held = false;
    bool accepted = true;
    bool active = true;
    bool rightHeld = false;
    bool decide = false;
    int wheel = 0;
    std::set<int> keys;
    // The translation shown: UTF-8 texts by context and Shift-JIS original.
    std::map<std::pair<std::string, std::string>, std::string> translations;
    // The settings and what applied them.
    save::SystemData system;
    bool windowed = true;
    int displaySwitches = 0;
    int textStyle = -1;
    int saves = 0;
    // The saved games: the slots saved (with whether the story was drawn
    // again first) and asked to load; loads succeed when loadWorks.
    std::vector<int> savedSlots;
    std::vector<bool> storyRedrawn;
    std::vector<int> loadedSlots;
    bool loadWorks = true;
    // What the title asked for, in order: "load", "config", "cg",
    // "memories", "sound", "quit" and "new game <script>".
    std::vector<std::string> titleRequests;
    // The story as the controls see it, and what they asked of it, in
    // order: "history", "auto", "skip", "save", "load", "config", "title".
    bool controlsShown = true;
    bool windowBusy = false;
    bool historyAvailable = true;
    bool boxOpen = false;
    bool nameShown = false;
    bool autoMode = false;
    bool skipMode = false;
    int inputDrops = 0;
    std::vector<std::string> storyRequests;
    // The story's pages as the history reads them: how many, which can be
    // jumped back to, what was shown and asked.
    int pageCount = 0;
    std::set<int> jumpablePages;
    bool jumpWorks = true;
    std::vector<int> pagesShown;
    std::vector<int> jumpsAsked;
    int pagesKept = 0;
    int pagesPutBack = 0;
    // Where the screen went.
    int titleReturns = 0;
    int returnedToMode = -1;
    int storiesEnded = 0;
    int quits = 0;

    // One frame with the key pressed in it, or the decide key for 0.
    void NextFrame(int key) {
        keys.clear();
        decide = key == 0;
        if (key != 0) keys.insert(key);
    }

    screens::FramePointer Pointer() const override { return pointer; }
    bool Held() const override { return held; }
    bool Accepted() const override { return accepted; }
    bool DecideKey() override {
        const bool pressed = decide;
        decide = false;
        return pressed;
    }
    bool KeyPressed(int code) const override { return keys.count(code) != 0; }
    bool WindowActive() const override { return active; }
    bool ButtonHeld(int button) const override { return button == 1 && rightHeld; }
    int Wheel() const override { return wheel; }

    RenderDevice* Device() override { return nullptr; }
    const CTexture& StorySheet() override { return sheet_; }
    const CTexture& SystemSheet() override { return sheet_; }
    const CTexture& ButtonSheet() override { return sheet_; }
    void LoadDialogSheet(const char*, const char*) override {}
    const CTexture* DialogSheet() override { return nullptr; }
    CSprite& Plain() override { return plain_; }
    InterfaceFonts& Fonts() override { return fonts_; }
    CDirectLine& Line() override { return line_; }
    CSprite& Fade() override { return fade_; }
    const std::string* Translated(std::string_view context, std::string_view sjis) override {
        const auto found = translations.find({std::string(context), std::string(sjis)});
        return found == translations.end() ? nullptr : &found->second;
    }

    save::SystemData& Settings() override { return system; }
    const save::SystemData& Settings() const override { return system; }
    bool Windowed() const override { return windowed; }
    void RequestDisplaySwitch() override { ++displaySwitches; }
    void SetTextStyle(int style) override { textStyle = style; }
    void SaveSettings() override { ++saves; }

    bool SaveStory(int slot, bool redrawStory) override {
        savedSlots.push_back(slot);
        storyRedrawn.push_back(redrawStory);
        return true;
    }
    bool LoadStory(int slot) override {
        loadedSlots.push_back(slot);
        return loadWorks;
    }

    void ShowTitlePictures(std::future<CImage32>& title) override { title.get(); }
    void DrawBackground() override {}
    void ReadyGalleries() override {}
    void StartNewGame(const std::string& script) override {
        titleRequests.push_back("new game " + script);
    }
    void OpenLoad() override { titleRequests.push_back("load"); }
    void OpenConfig() override { titleRequests.push_back("config"); }
    void OpenCgGallery() override { titleRequests.push_back("cg"); }
    void OpenMemoriesGallery() override { titleRequests.push_back("memories"); }
    void OpenSoundMode() override { titleRequests.push_back("sound"); }
    void AskQuit() override { titleRequests.push_back("quit"); }

    bool ControlsShown() const override { return controlsShown; }
    bool WindowBusy() const override { return windowBusy; }
    bool HistoryAvailable() const override { return historyAvailable; }
    void EnterHistory() override { storyRequests.push_back("history"); }
    bool AutoMode() const override { return autoMode; }
    bool SkipMode() const override { return skipMode; }
    void ToggleAuto() override { storyRequests.push_back("auto"); }
    void ToggleSkip() override { storyRequests.push_back("skip"); }
    bool NameShown() const override { return nameShown; }
    void ShowName(bool shown) override { nameShown = shown; }
    bool BoxOpen() const override { return boxOpen; }
    void MenuSaveLoad(bool saving) override { storyRequests.push_back(saving ? "save" : "load"); }
    void MenuConfig() override { storyRequests.push_back("config"); }
    void MenuTitle() override { storyRequests.push_back("title"); }
    void DropPendingInput() override { ++inputDrops; }

    int PageCount() const override { return pageCount; }
    bool Jumpable(int index) const override { return jumpablePages.count(index) != 0; }
    void KeepCurrentPage() override { ++pagesKept; }
    void ShowPage(int index) override { pagesShown.push_back(index); }
    void PutBackCurrentPage(int) override { ++pagesPutBack; }
    void DrawStoryPicture() override {}
    void DrawWindow(int) override {}
    bool JumpTo(int index) override {
        jumpsAsked.push_back(index);
        return jumpWorks;
    }

    void ReturnToTitle() override { ++titleReturns; }
    void ReturnToMode(int screenMode) override { returnedToMode = screenMode; }
    void EndStoryForTitle() override { ++storiesEnded; }
    void QuitGame() override { ++quits; }

  private:
    CTexture sheet_;  // never made: drawing with it draws nothing
    CSprite plain_;
    CSprite fade_;
    InterfaceFonts fonts_;
    CDirectLine line_;
};

}  // namespace screens_test

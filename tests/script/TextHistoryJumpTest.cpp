// The text history's jump back on a game object without a device: a page
// whose script cannot be opened any more is logged and left alone, and the
// story keeps its place and its history.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "game/ScreenHost.h"
#include "platform/Sjis.h"

#include "ScriptLogHelpers.h"

namespace {

using namespace scripttest;

TEST(TextHistoryJump, PageWhoseScriptIsGoneKeepsTheStoryAndTheHistory) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
    app::gLog.Clear();
    // The script is read from memory: no package holds it, as if it had
    // gone since its pages were shown.
    auto adv = std::make_unique<CADV>();
    ASSERT_TRUE(adv->Reader.OpenBytes(
        "SCP\\gone.scp", platform::Sjis(Lines({"@rollback_on", "@text,0 { あ }", "@text,0 { い }",
                                               "@text,0 { う }", ""}))));
    for (int page = 0; page < 3; ++page) {
        adv->AdvState = 0;
        adv->RunScript();
    }
    ASSERT_EQ(adv->History.Count(), 3);
    adv->ScreenMode = 2;
    const int position = adv->Reader.GetPosition();

    adv->EnterHistory();
    ASSERT_EQ(adv->ScreenMode, 5);
    EXPECT_EQ(adv->HistoryScreen.Shown(), 1);
    EXPECT_EQ(adv->TextBox.Line(0), platform::Sjis("い"));
    GameScreenHost host(*adv);
    EXPECT_FALSE(adv->HistoryScreen.Jump(host));

    EXPECT_EQ(CountLogged("Load fail [SCP\\gone.scp]"), 1);
    EXPECT_EQ(adv->ScreenMode, 5) << "the history stays open";
    EXPECT_EQ(adv->History.Count(), 3);
    EXPECT_EQ(adv->Reader.GetName(), "SCP\\gone.scp");
    EXPECT_EQ(adv->Reader.GetPosition(), position);

    // Leaving puts the current page back.
    adv->HistoryScreen.Leave(host, host, 16);
    EXPECT_EQ(adv->ScreenMode, 2);
    EXPECT_EQ(adv->TextBox.Line(0), platform::Sjis("う"));
    app::gLog.Clear();
}

}  // namespace

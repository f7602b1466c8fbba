#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/Log.h"
#include "platform/Sjis.h"

namespace {

TEST(AdvtoolLogDecode, PrintsTheEngineLogAsUtf8) {
    testsupport::TempDir dir;
    app::Log log;
    log.Message(1, platform::Sjis("ゲームを起動しました。"));
    log.Line(2, "SCP\\a.scp", 3, "error");
    ASSERT_TRUE(log.WriteFileAt(dir / "x.log"));
    auto r = testsupport::RunProcess(ADVTOOL_EXE, {"log-decode", (dir / "x.log").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "[ : 0] ゲームを起動しました。\n[SCP\\a.scp : 3] error\n");
}

TEST(AdvtoolLogDecode, ControlBytesArePrintedEscaped) {
    testsupport::TempDir dir;
    app::Log log;
    log.Line(2, "CONFIG\\SOUNDMODE.TXT", 1, "name \x1B[2J\x07\tend");
    ASSERT_TRUE(log.WriteFileAt(dir / "x.log"));
    auto r = testsupport::RunProcess(ADVTOOL_EXE, {"log-decode", (dir / "x.log").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "[CONFIG\\SOUNDMODE.TXT : 1] name \\x1B[2J\\x07\tend\n");
}

TEST(AdvtoolLogDecode, MissingFileFails) {
    auto r = testsupport::RunProcess(ADVTOOL_EXE, {"log-decode", "/nonexistent/x.log"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos);
}

}  // namespace

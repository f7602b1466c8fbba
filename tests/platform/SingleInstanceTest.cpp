/*
 * Exercises SingleInstance with XDG_RUNTIME_DIR pointed at a fresh temporary folder. The first
 * Acquire of a title gets First. A later Acquire gets OtherWithoutWindow while the holder has not
 * called Listen, and RaisedOther once it has; the holder's PollRaiseRequest then reports that
 * request exactly once. Release frees the title for a new object, and different titles never
 * clash.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "platform/SingleInstance.h"

namespace {
using platform::SingleInstance;

class SingleInstanceTest : public ::testing::Test {
  protected:
    // Points the runtime folder at this test's TempDir, so the locks are created there.
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) old_ = old;
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    // Restores the saved value, or unsets the variable when none was saved.
    void TearDown() override {
        if (old_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    }
    testsupport::TempDir dir_;
    std::string old_;
};

TEST_F(SingleInstanceTest, SecondCopyWithoutWindowStartsNormally) {
    SingleInstance first, second;
    EXPECT_EQ(first.Acquire("Title"), SingleInstance::Result::First);
    EXPECT_EQ(second.Acquire("Title"), SingleInstance::Result::OtherWithoutWindow);
}

TEST_F(SingleInstanceTest, SecondCopyRaisesTheFirstWindow) {
    SingleInstance first, second;
    ASSERT_EQ(first.Acquire("Title"), SingleInstance::Result::First);
    ASSERT_TRUE(first.Listen());
    EXPECT_FALSE(first.PollRaiseRequest());
    EXPECT_EQ(second.Acquire("Title"), SingleInstance::Result::RaisedOther);
    EXPECT_TRUE(first.PollRaiseRequest());
    EXPECT_FALSE(first.PollRaiseRequest());
}

TEST_F(SingleInstanceTest, OtherTitlesAndReleasedLocksDoNotCount) {
    SingleInstance a, b;
    ASSERT_EQ(a.Acquire("Title"), SingleInstance::Result::First);
    EXPECT_EQ(b.Acquire("Other title"), SingleInstance::Result::First);
    a.Release();
    SingleInstance c;
    EXPECT_EQ(c.Acquire("Title"), SingleInstance::Result::First);
}

TEST(SingleInstanceName, TitleCannotSteerThePath) {
    // A title full of separators and '..' must still yield a single path component, and separators
    // must not merge distinct titles.
    std::string name = SingleInstance::BaseNameFor("../../etc/x y");
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(".."), std::string::npos);
    EXPECT_NE(SingleInstance::BaseNameFor("ab"), SingleInstance::BaseNameFor("a/b"));
}

}  // namespace

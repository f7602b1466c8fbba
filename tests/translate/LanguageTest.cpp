// Which translation file a run plays with.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "translate/Language.h"

namespace {

using Env = std::map<std::string, std::string>;

// Hands WantedLanguages a lookup over the map instead of the real environment; a name missing from
// the map reads as null, which the code under test takes as unset.
std::vector<std::string> Wanted(const std::string& option, const Env& env) {
    return translate::WantedLanguages(option, [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });
}

// Traced from the cases: the option beats every variable, LC_ALL and LC_MESSAGES beat LANG, and
// LANGUAGE is a colon list. A territory form like "de_DE.UTF-8@euro" gives "de_DE" then the bare
// "de". "C" as the option or as the locale gives an empty list.
TEST(LanguageTest, TheOptionThenTheEnvironmentAsGettextReadsIt) {
    struct Case {
        const char* what;
        std::string option;
        Env env;
        std::vector<std::string> wanted;
    };
    const std::vector<Case> cases = {
        {"option", "pt_BR", {{"LANG", "de_DE.UTF-8"}}, {"pt_BR", "pt"}},
        {"option C plays the original", "C", {{"LANG", "de_DE.UTF-8"}}, {}},
        {"LANG with codeset and modifier", "", {{"LANG", "de_DE.UTF-8@euro"}}, {"de_DE", "de"}},
        {"LC_ALL before LANG", "", {{"LC_ALL", "fr_FR"}, {"LANG", "de_DE"}}, {"fr_FR", "fr"}},
        {"LC_MESSAGES before LANG", "", {{"LC_MESSAGES", "es"}, {"LANG", "de_DE"}}, {"es"}},
        {"LANGUAGE list", "", {{"LANGUAGE", "en_GB:fr"}, {"LANG", "de_DE"}}, {"en_GB", "en", "fr"}},
        {"LANGUAGE ignored in the C locale", "", {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}, {}},
        {"nothing set", "", {}, {}},
        {"names that would leave the folder",
         "",
         {{"LANGUAGE", "../../etc:en/x:ok"}, {"LANG", "x"}},
         {"ok"}},
    };
    // All cases share one test, so c.what names the one that failed.
    for (const Case& c : cases) EXPECT_EQ(Wanted(c.option, c.env), c.wanted) << c.what;
}

// The language order wins over the folder order: "de" exists only as a folder, so "en" (save
// folder only) is found before "fr", even though "fr" sits in the game folder.
TEST(LanguageTest, FilesAreLookedForInTheGameFolderThenTheSaveFolder) {
    testsupport::TempDir game, save;
    std::filesystem::create_directories(game / "translations");
    std::filesystem::create_directories(save / "translations");
    testsupport::WriteFile(game / "translations/fr.mo", "x");
    testsupport::WriteFile(save / "translations/en.po", "x");
    testsupport::WriteFile(save / "translations/en.ttf", "x");
    // A folder carrying a translation file's name must not count as a translation.
    std::filesystem::create_directories(game / "translations/de.po");  // a folder, not a file

    const std::vector<std::filesystem::path> folders = {game.path(), save.path()};
    auto found = translate::FindTranslation({"de", "en", "fr"}, folders);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file, save / "translations/en.po");
    EXPECT_EQ(found->language, "en");
    EXPECT_EQ(translate::ShippedFont(*found), save / "translations/en.ttf");
    found = translate::FindTranslation({"fr"}, folders);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file, game / "translations/fr.mo");
    EXPECT_FALSE(translate::ShippedFont(*found));
    EXPECT_FALSE(translate::FindTranslation({"de", "it"}, folders));
}

}  // namespace

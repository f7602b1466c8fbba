#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "translate/Catalog.h"
#include "translate/Language.h"

// The translation the game plays with: its catalog, whether it is shown
// (the player switches between it and the original during play), the font
// its text is drawn with, and the pages already reported as unusable.
namespace translate {

class Translation {
  public:
    // Reads the file; false with why filled (the game then plays in the
    // original). The font: one shipped beside the file, else the family the
    // header's "X-Font-Family" names, else fontconfig's best for the
    // language (found by the caller through FontFamily and Language).
    bool Load(const TranslationFile& file, std::string* why);
    void Unload();

    bool Loaded() const { return loaded_; }
    bool Shown() const { return loaded_ && shown_; }
    void SetShown(bool shown) { shown_ = shown; }
    const std::string& Language() const { return language_; }
    const std::filesystem::path& File() const { return file_; }
    // The font shipped with the translation, empty when none.
    const std::filesystem::path& ShippedFontFile() const { return shippedFont_; }
    // The header's "X-Font-Family", empty when not named.
    const std::string& FontFamily() const { return fontFamily_; }

    // The translation of id in context while it is shown, else null.
    const std::string* Find(std::string_view context, std::string_view id) const;
    // A page's translation while shown: null when there is none, and also
    // when its wait markers differ in number from the original's (the page
    // would stop for clicks where the script does not expect them). Such an
    // entry is reported once: *report is set the first time only.
    const std::string* FindPage(std::string_view context, std::string_view id, bool* report);

    const Catalog& Entries() const { return catalog_; }
    // True the first time a key is given: for things said once per page.
    bool FirstReport(const std::string& key) { return reported_.insert(key).second; }

  private:
    Catalog catalog_;
    bool loaded_ = false;
    bool shown_ = true;
    std::string language_;
    std::filesystem::path file_;
    std::filesystem::path shippedFont_;
    std::string fontFamily_;
    std::set<std::string> reported_;
};

}  // namespace translate

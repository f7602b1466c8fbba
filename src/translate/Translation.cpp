/*
 * Loads a catalog and answers lookups only while it is both loaded and shown. Load calls Unload
 * first, so a failed read leaves no part of an earlier translation behind. FindPage turns away
 * pages whose wait-marker count differs from the original's, and names each such context only once
 * through reported_.
 */
#include "translate/Translation.h"

#include "translate/Contexts.h"

namespace translate {

bool Translation::Load(const TranslationFile& file, std::string* why) {
    Unload();
    if (!catalog_.Load(file.file, why)) return false;
    loaded_ = true;
    // Unload leaves shown_ as it was, so each successful load starts out shown again.
    shown_ = true;
    language_ = file.language;
    file_ = file.file;
    shippedFont_ = ShippedFont(file).value_or(std::filesystem::path());
    fontFamily_ = catalog_.HeaderField("X-Font-Family");
    return true;
}

void Translation::Unload() {
    catalog_ = Catalog();
    loaded_ = false;
    language_.clear();
    file_.clear();
    shippedFont_.clear();
    fontFamily_.clear();
    reported_.clear();
}

const std::string* Translation::Find(std::string_view context, std::string_view id) const {
    return Shown() ? catalog_.Find(context, id) : nullptr;
}

const std::string* Translation::FindPage(std::string_view context, std::string_view id,
                                         bool* report) {
    *report = false;
    const std::string* text = Find(context, id);
    // A missing text goes back as null with no report; an original with two markers against a
    // translation with one falls through to the report.
    if (text == nullptr || CountWaitMarkers(*text) == CountWaitMarkers(id)) return text;
    *report = reported_.insert(std::string(context)).second;
    return nullptr;
}

}  // namespace translate

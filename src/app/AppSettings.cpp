/*
 * Reads the application settings from the system package token by token, filling the title, window
 * class and log prefix, and cuts any value longer than the byte limit without splitting a two-byte
 * Shift-JIS character.
 */
#include "app/AppSettings.h"

#include "app/Log.h"
#include "platform/Sjis.h"
#include "script/ScriptReader.h"

namespace app {
namespace {

std::string Bounded(const std::string& key, std::string value) {
    if (value.size() <= AppSettings::kMaxValue) return value;
    std::size_t i = 0;
    // Walks whole characters. With the limit of 99 and a lead byte at index 98, the step of 2
    // would reach 100, so the value is cut to 98 bytes.
    while (i < AppSettings::kMaxValue) {
        std::size_t step = platform::IsSjisLead(static_cast<unsigned char>(value[i])) ? 2 : 1;
        if (i + step > AppSettings::kMaxValue) break;
        i += step;
    }
    value.resize(i);
    gLog.Line(2, "CONFIG\\APPDATA.TXT", 0, key + " is longer than 99 bytes and was cut");
    return value;
}

}  // namespace

bool ReadAppSettings(const PackArchive& pack, AppSettings* out) {
    ScriptReader reader(&pack);
    if (!reader.Open("CONFIG\\APPDATA.TXT")) {
        gLog.Message(
            2, platform::Sjis("コンフィグファイル CONFIG\\APPDATA.TXT の読み込みに失敗しました"));
        return false;
    }
    for (;;) {
        std::string token = reader.ReadToken();
        // Tokens other than the two keys are skipped, so unknown keys are ignored.
        if (token == "EOF") break;
        if (token == "\n") continue;
        // The value is the very next token, taken verbatim (a line-end
        // token too, when the value stands on the next line).
        if (token == "APP_TITLE") {
            out->title = Bounded(token, reader.ReadToken());
            // The window class always follows the title; a later APP_TITLE overwrites both.
            out->windowClass = out->title;
        } else if (token == "LOG_PREFIX") {
            out->logPrefix = Bounded(token, reader.ReadToken());
        }
    }
    return true;
}

}  // namespace app

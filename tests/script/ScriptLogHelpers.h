#pragma once
// Helpers the interpreter tests share: script text from lines, and the log
// read back as UTF-8.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/Log.h"
#include "platform/Sjis.h"

namespace scripttest {

// Script lines (UTF-8) joined the way a script file holds them.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

// The log as UTF-8 lines without their line feed.
inline std::vector<std::string> Logged() {
    std::vector<std::string> lines;
    for (const std::string& line : app::gLog.Lines()) {
        std::string utf8 = platform::Utf8(line);
        if (!utf8.empty() && utf8.back() == '\n') utf8.pop_back();
        lines.push_back(std::move(utf8));
    }
    return lines;
}

// Whether the log holds exactly this line.
inline bool LogHas(const std::string& line) {
    const auto lines = Logged();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// How many log lines contain the text.
inline int CountLogged(const std::string& text) {
    const auto lines = Logged();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

// The line the log shows for a word that is no command.
inline std::string Unknown(const std::string& word) {
    return "[ : 0] そのような命令はありません。(" + word + ")";
}

}  // namespace scripttest

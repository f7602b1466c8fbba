#include "GameFixture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/Sjis.h"
#include "resource/PackWriter.h"

GameFixture::GameFixture() {
    AddText("system", "CONFIG\\APPDATA.TXT", "APP_TITLE\tテストゲーム\r\nLOG_PREFIX\ttest\r\n");
    for (const char* p : {"system", "bg", "chr", "thumb"}) entries_[p];
}

void GameFixture::AddText(const std::string& pack, const std::string& name,
                          const std::string& utf8) {
    AddBytes(pack, name, platform::Sjis(utf8));
}

void GameFixture::AddBytes(const std::string& pack, const std::string& name,
                           const std::string& bytes) {
    auto& list = entries_[pack];
    for (auto& e : list)
        if (e.first == name) {
            e.second = bytes;
            return;
        }
    list.emplace_back(name, bytes);
}

void GameFixture::SetLogPrefix(const std::string& prefix) {
    AddText("system", "CONFIG\\APPDATA.TXT",
            "APP_TITLE\tテストゲーム\r\nLOG_PREFIX\t" + prefix + "\r\n");
}

std::filesystem::path GameFixture::WriteFile(const std::string& name,
                                             const std::string& text) const {
    std::filesystem::path path = dir_ / name;
    testsupport::WriteFile(path, text);
    return path;
}

void GameFixture::Omit(const std::string& pack) {
    omitted_[pack] = true;
}

void GameFixture::Build() {
    for (const auto& [pack, list] : entries_) {
        std::filesystem::path file = dir_ / (pack + ".pkd");
        std::filesystem::remove(file);
        if (omitted_[pack]) continue;
        PackWriter writer;
        std::string error;
        for (const auto& [name, bytes] : list)
            ASSERT_TRUE(writer.Add(platform::Sjis(name), {bytes.begin(), bytes.end()}, &error))
                << error;
        ASSERT_TRUE(writer.WriteFile(file, &error)) << error;
    }
}

testsupport::ProcessResult GameFixture::Run(const std::vector<std::string>& args,
                                            int timeoutSec) const {
    std::vector<std::string> all = {"--game", dir_.path().string(), "--headless", "--log-stderr"};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::RunProcess(ADVPLAY_EXE, all, dir_.path(),
                                   {{"XDG_RUNTIME_DIR", runtime_.path().string()}}, timeoutSec);
}

std::filesystem::path ProgramDir() {
    return std::filesystem::path(ADVPLAY_EXE).parent_path();
}

std::vector<std::string> LogLines(const std::string& stderrText) {
    std::vector<std::string> lines;
    std::istringstream in(stderrText);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("[", 0) == 0) lines.push_back(line);
    return lines;
}

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "advtool/Commands.h"
#include "app/Log.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace advtool {

void AddLogDecodeCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("log-decode", "Print a scrambled engine log file as UTF-8 text");
    auto file = std::make_shared<std::string>();
    cmd->add_option("FILE", *file, "log file written by the engine")->required();
    cmd->callback([file] {
        // The engine's log keeps a few megabytes at most.
        constexpr std::uint64_t kMaxLogBytes = 64 * 1024 * 1024;
        auto bytes = platform::ReadWholeFile(*file, kMaxLogBytes);
        if (!bytes) {
            std::fprintf(stderr, "advtool: cannot read %s\n", file->c_str());
            throw CLI::RuntimeError(1);
        }
        std::string plain = app::DecodeLogFile(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        // Game data in the lines can hold control bytes: shown escaped.
        std::string utf8 = platform::EscapeControls(platform::Utf8(plain), "\n\t");
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    });
}

}  // namespace advtool

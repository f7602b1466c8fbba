// advtool: the game author's companion to the engine. It builds and inspects
// package files, shows how the engine cuts a script into tokens, reads the
// scrambled log files the engine writes, checks and maps a game's scripts,
// and extracts and checks its translations.
#include <CLI/CLI.hpp>

#include <string>

#include "advtool/Commands.h"
#include "app/Version.h"
#include "platform/GameFiles.h"
#include "platform/SanitizerSupport.h"

int main(int argc, char** argv) {
    // A package past the file size limit fails with a message.
    platform::IgnoreFileSizeSignal();
    CLI::App app{"advtool: packages, scripts and logs of advplay games"};
    app.set_version_flag("--version", std::string("advtool ") + app::Version());
    app.require_subcommand(1);
    advtool::AddPackCommands(app);
    advtool::AddTokensCommand(app);
    advtool::AddLogDecodeCommand(app);
    advtool::AddSaveInfoCommand(app);
    advtool::AddLintCommand(app);
    advtool::AddMapCommand(app);
    advtool::AddTranslateCommands(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Sanitizer builds: leaks inside system libraries only.
extern "C" const char* __lsan_default_suppressions() {
    return platform::kLeakSuppressions;
}
extern "C" const char* __lsan_default_options() {
    return platform::kLeakOptions;
}
#endif
#endif

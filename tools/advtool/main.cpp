// advtool: the game author's companion to the engine. It builds and inspects
// package files, shows how the engine cuts a script into tokens, and reads
// the scrambled log files the engine writes.
#include <CLI/CLI.hpp>

#include "advtool/Commands.h"

int main(int argc, char** argv) {
    CLI::App app{"advtool: packages, scripts and logs of advplay games"};
    app.require_subcommand(1);
    advtool::AddPackCommands(app);
    advtool::AddTokensCommand(app);
    advtool::AddLogDecodeCommand(app);
    advtool::AddSaveInfoCommand(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}

#pragma once

namespace CLI {
class App;
}

// Each file of advtool adds its sub-commands here. A command reports a
// failure by throwing CLI::RuntimeError with the exit code, after printing
// its message to stderr.
namespace advtool {

void AddPackCommands(CLI::App& app);       // pack, list, cat, unpack
void AddTokensCommand(CLI::App& app);      // tokens
void AddLogDecodeCommand(CLI::App& app);   // log-decode
void AddSaveInfoCommand(CLI::App& app);    // save-info
void AddLintCommand(CLI::App& app);        // lint
void AddMapCommand(CLI::App& app);         // map
void AddTranslateCommands(CLI::App& app);  // translate extract, translate check

}  // namespace advtool

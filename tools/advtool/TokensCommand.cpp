#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "advtool/Commands.h"
#include "app/Log.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "script/ScriptReader.h"

namespace advtool {

namespace {

struct TokensOptions {
    std::string file;
    bool utf8 = false;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "advtool: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

// One token a line: CR and LF bytes are written as \r and \n so that the
// line-end tokens and tokens holding a lone CR or LF stay on one line.
std::string PrintableToken(const std::string& token, bool utf8) {
    std::string text = utf8 ? platform::Utf8(token) : token;
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\n');
    return out;
}

void RunTokens(const TokensOptions& opt) {
    auto bytes = platform::ReadWholeFile(opt.file, kMaxPackEntryBytes);
    if (!bytes) Fail("cannot read " + opt.file);
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (opt.utf8) {
        auto sjis = platform::TryUtf8ToSjis(text);
        if (!sjis) Fail(opt.file + " is not UTF-8 text that Shift-JIS can hold");
        text = std::move(*sjis);
    }
    app::gLog.SetEchoToStderr(true);  // cut tokens and open quotes are reported there
    ScriptReader reader;
    if (!reader.OpenBytes(platform::Sjis(opt.file), text)) Fail(opt.file + " is empty");
    // The reader's extra empty token after the list is not printed.
    const auto& tokens = reader.Tokens();
    for (int i = 0; i < reader.TokenCount(); ++i) {
        std::string line = PrintableToken(tokens[static_cast<std::size_t>(i)], opt.utf8);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
}

}  // namespace

void AddTokensCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "tokens",
        "Print the tokens the engine cuts a script into, one a line, line-end markers included "
        "(CR and LF bytes shown as \\r and \\n)");
    auto opt = std::make_shared<TokensOptions>();
    cmd->add_option("FILE", opt->file, "script file on disk (Shift-JIS unless --utf8)")->required();
    cmd->add_flag("--utf8", opt->utf8,
                  "the file is UTF-8: convert it to Shift-JIS first and print the tokens as UTF-8");
    cmd->callback([opt] { RunTokens(*opt); });
}

}  // namespace advtool

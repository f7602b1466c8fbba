// translate: the game's texts for translators working with the standard
// gettext tools. "extract" writes a template (POT) of every text a player
// sees: pages, choices, battle answers, speaker names, the sound mode's track
// titles and the engine's own texts, each keyed as the engine looks it up
// (translate/Contexts.h). "check" reads a translation (PO) and reports, one
// "FILE:LINE: warning: MESSAGE [kind]" line each, what the engine would not
// show as the translator meant.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "advtool/Commands.h"
#include "advtool/GameScripts.h"
#include "advtool/TranslateCheck.h"
#include "advtool/TranslateExtract.h"
#include "advtool/TranslatePo.h"
#include "game/TranslationFont.h"
#include "platform/GameFiles.h"
#include "render/ProseText.h"
#include "translate/Catalog.h"
#include "translate/Translation.h"

namespace advtool {

namespace {

namespace fs = std::filesystem;

constexpr int kCannotCheck = 2;  // check's status when the PO file or the game cannot be read

struct ExtractOptions {
    std::string dir;
    std::string out;
    std::string project;
};

struct CheckOptions {
    std::string dir;
    std::string po;
    bool werror = false;
};

[[noreturn]] void Fail(const std::string& message, int status) {
    std::fprintf(stderr, "advtool: %s\n", message.c_str());
    throw CLI::RuntimeError(status);
}

// The game's texts; the files that cannot be read are named on stderr and
// the rest is extracted.
std::vector<PoEntry> ExtractGame(const std::string& dir) {
    GameScripts scripts = LoadGameScripts(dir);
    std::vector<std::string> problems = std::move(scripts.problems);
    GameTexts game{std::move(scripts.scripts), std::nullopt};
    game.trackList = LoadGameText(dir, "CONFIG\\SOUNDMODE.TXT", &problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "advtool: %s\n", problem.c_str());
    return ExtractTexts(game);
}

// The template's date: now, or SOURCE_DATE_EPOCH when it is set, so that a
// build that makes the template makes the same file each time.
std::string CreationDate() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch)
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", &utc);
    return text;
}

// The project's name: the one given, else the game folder's own name.
std::string ProjectName(const ExtractOptions& opt) {
    if (!opt.project.empty()) return opt.project;
    const fs::path dir = fs::absolute(opt.dir).lexically_normal();
    const std::string name = (dir.has_filename() ? dir : dir.parent_path()).filename().string();
    return name.empty() ? "game" : name;
}

void RunExtract(const ExtractOptions& opt) {
    const std::vector<PoEntry> entries = ExtractGame(opt.dir);
    const std::string text = PoTemplate({ProjectName(opt), CreationDate()}, entries);
    if (opt.out.empty() || opt.out == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    // The file is replaced whole or not at all.
    std::string why;
    if (!platform::WriteFileAtomic(opt.out, text.data(), text.size(), &why))
        Fail("cannot write " + opt.out + ": " + why, 1);
}

// The translation's language: its header's "Language", else the file's
// name ("fr.po").
std::string LanguageOf(const std::string& po) {
    translate::Catalog catalog;
    std::string why;
    if (catalog.Load(po, &why)) {
        const std::string named = catalog.HeaderField("Language");
        if (!named.empty()) return named;
    }
    return std::filesystem::path(po).stem().string();
}

int RunCheck(const CheckOptions& opt) {
    translate::Translation translation;
    std::string why;
    if (!translation.Load({opt.po, LanguageOf(opt.po)}, &why)) Fail(why, kCannotCheck);
    std::vector<PoEntry> game;
    try {
        game = ExtractGame(opt.dir);
    } catch (const CLI::RuntimeError&) {
        throw CLI::RuntimeError(kCannotCheck);  // the reason is already on stderr
    }
    // The window's fit is measured with the font the engine would use.
    render::ProseFont font;
    std::string file, note;
    const bool measured = game::OpenTranslationFont(translation, &font, &file, &note, &why);
    if (!measured)
        std::fprintf(stderr, "advtool: %s: pages are not measured against the window\n",
                     why.c_str());
    const CheckResult result =
        CheckTranslation(translation.Entries().Entries(), game, measured ? &font : nullptr);
    for (const CheckFinding& f : result.findings) {
        const std::string where = f.line > 0 ? opt.po + ":" + std::to_string(f.line) : opt.po;
        std::printf("%s: warning: %s [%s]\n", where.c_str(), f.message.c_str(), f.kind.c_str());
    }
    const std::size_t count = result.findings.size();
    std::printf("%s: %zu warning%s; %d of the game's %d texts translated\n", opt.po.c_str(), count,
                count == 1 ? "" : "s", result.translated, result.gameTexts);
    return opt.werror && !result.findings.empty() ? 1 : 0;
}

}  // namespace

void AddTranslateCommands(CLI::App& app) {
    auto* translate = app.add_subcommand(
        "translate",
        "Translations with the gettext tools: extract a game's texts, check a PO file");
    translate->require_subcommand(1);

    auto* extract = translate->add_subcommand(
        "extract",
        "Write a gettext template (POT) of every text of the game: pages, choices, battle "
        "answers, speaker names, sound mode titles, the engine's own texts");
    auto eopt = std::make_shared<ExtractOptions>();
    extract->add_option("GAME", eopt->dir, "game folder with system.pkd, or a source tree")
        ->required();
    extract->add_option("-o,--output", eopt->out, "the POT file to write (stdout without it)");
    extract->add_option("--project", eopt->project,
                        "Project-Id-Version of the template (the game folder's name without it)");
    extract->callback([eopt] { RunExtract(*eopt); });

    auto* check = translate->add_subcommand(
        "check",
        "Check a translation (PO) against the game: missing, untranslated and fuzzy entries, "
        "wait markers, entries the game no longer has; exit status 2 when it does not parse");
    auto copt = std::make_shared<CheckOptions>();
    check->add_option("GAME", copt->dir, "game folder with system.pkd, or a source tree")
        ->required();
    check->add_option("PO", copt->po, "the translation, LANG.po")->required();
    check->add_flag("--werror", copt->werror, "exit status 1 when there is any warning");
    check->callback([copt] {
        const int status = RunCheck(*copt);
        std::fflush(stdout);
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace advtool

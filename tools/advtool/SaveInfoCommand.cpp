/*
 * Adds the save-info subcommand. It reads one slot file, checks it with save::ParseSnapshot and
 * prints each field of the scene snapshot as "name: value", then one "wrong:" line per problem.
 * Text fields go through Shown, so Shift-JIS names print as UTF-8 and stray bytes stay visible. A
 * file larger than a record, a read error or any reported problem ends the command through Fail.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "advtool/Commands.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "save/SaveSlots.h"

namespace advtool {

namespace {

using text::SceneSnapshot;

// Writes the message to stderr with the tool's prefix, then throws CLI::RuntimeError carrying exit
// code 1, so the command stops here instead of returning.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "advtool: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

// A text field as UTF-8 up to its terminator; bytes that are not Shift-JIS
// and control characters are shown as \xNN.
template <std::size_t N>
std::string Shown(const std::array<char, N>& field) {
    // The text is converted as a whole, so one byte that is not Shift-JIS sends every byte down
    // the hex path below.
    const std::string text = text::FieldText(field);
    if (auto utf8 = platform::TrySjisToUtf8(text)) {
        std::string out;
        for (char c : *utf8) {
            // Only bytes below 0x20 are escaped here, e.g. a tab prints as \x09; multibyte UTF-8
            // bytes are all 0x80 or above and pass through.
            if (static_cast<unsigned char>(c) < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                out += hex;
            } else {
                out.push_back(c);
            }
        }
        return out;
    }
    std::string out;
    for (unsigned char c : text) {
        char hex[8];
        // Each byte below 0x20 or from 0x80 up is shown as \xNN and the rest as itself, so a lone
        // 0x82 prints as \x82.
        std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x80 ? "\\x%02X" : "%c", c);
        out += hex;
    }
    return out;
}

void Print(const std::string& name, const std::string& value) {
    std::printf("%s: %s\n", name.c_str(), value.c_str());
}

// The animation's steps kept in the record, up to the first end marker; a
// record without them (another engine's) says so.
void PrintAnimeSteps(const text::AnimeStepsRecord& a) {
    if (a.tag != text::AnimeStepsRecord::kTag) {
        Print("animation steps", "not kept");
        return;
    }
    // E.g. patterns 3, 5, -1 with waits 100, 200, 0 print as "...: 3/100ms 5/200ms -1/0ms"; waits
    // is read at the same index as patterns.
    std::string steps =
        "step " + std::to_string(a.step) + ", paused " + std::to_string(a.paused) + ":";
    for (std::size_t i = 0; i < a.patterns.size(); ++i) {
        steps += " " + std::to_string(a.patterns[i]) + "/" + std::to_string(a.waits[i]) + "ms";
        // The test follows the append, so the negative end marker itself is printed; without one,
        // every element is.
        if (a.patterns[i] < 0) break;
    }
    Print("animation steps", steps);
}

void PrintScene(const SceneSnapshot& r) {
    static const char* const kChannels[] = {"A0", "A1", "B0", "B1", "C0", "C1"};
    static const char* const kSlots[] = {"A", "B", "C"};
    Print("version", std::to_string(r.version));
    Print("script", Shown(r.scriptName));
    Print("position", std::to_string(r.position));
    for (std::size_t i = 0; i < 2; ++i)
        Print("background " + std::to_string(i), Shown(r.bgNames[i]));
    Print("background channel", std::to_string(r.bgCurrent));
    Print("background raster", std::to_string(r.bgRaster));
    for (std::size_t i = 0; i < 6; ++i)
        Print(std::string("character ") + kChannels[i],
              Shown(r.chrNames[i]) + " (alpha " + std::to_string(r.chrAlpha[i]) + ")");
    for (std::size_t i = 0; i < 3; ++i)
        Print(std::string("slot ") + kSlots[i], "channel " + std::to_string(r.chrCurrent[i]) +
                                                    ", position " +
                                                    std::to_string(r.chrPosition[i]) +
                                                    ", visible " + std::to_string(r.chrVisible[i]));
    Print("animation", std::to_string(r.animeActive));
    PrintAnimeSteps(r.animeSteps);
    Print("all-layers raster", std::to_string(r.allLayersRaster));
    Print("music", Shown(r.musicName) + " (playing " + std::to_string(r.musicPlaying) + ", loop " +
                       std::to_string(r.musicLoop) + ")");
    // Effects and speakers whose name starts with a zero byte are skipped, so the printed indices
    // can have gaps.
    for (std::size_t i = 0; i < r.effectNames.size(); ++i)
        if (r.effectNames[i][0] != '\0')
            Print("effect " + std::to_string(i),
                  Shown(r.effectNames[i]) + " (loop " + std::to_string(r.effectLoop[i]) +
                      ", playing " + std::to_string(r.effectPlaying[i]) + ")");
    for (std::size_t i = 0; i < r.speakers.entries.size(); ++i)
        if (r.speakers.entries[i].name[0] != '\0')
            Print("speaker " + std::to_string(i), Shown(r.speakers.entries[i].name));
    Print("window shown", std::to_string(r.windowShown));
    Print("movie", Shown(r.movieName));
    Print("rollback", std::to_string(r.rollbackEnabled));
    Print("comment", Shown(r.comment));
    std::string values;
    for (std::int32_t v : r.favourVars) values += (values.empty() ? "" : " ") + std::to_string(v);
    Print("$FAV", values);
    values.clear();
    // Only non-zero script variables are listed, e.g. "$[3]=5 $[10]=-2"; when every one is zero
    // the line reads "all 0".
    for (std::size_t i = 0; i < r.scriptVars.size(); ++i)
        if (r.scriptVars[i] != 0)
            values += (values.empty() ? "" : " ") + ("$[" + std::to_string(i) + "]=") +
                      std::to_string(r.scriptVars[i]);
    Print("variables", values.empty() ? "all 0" : values);
}

void RunSaveInfo(const std::string& file) {
    // A record is 6640 bytes: a longer file is not one, and is not read.
    const platform::FileRead read = platform::ReadRegularFile(file, sizeof(SceneSnapshot));
    if (read.status == platform::FileStatus::TooLarge)
        Fail(file + " is not a usable saved game: size: " + std::to_string(read.size) +
             " bytes, not " + std::to_string(sizeof(SceneSnapshot)));
    if (read.status != platform::FileStatus::Ok)
        Fail("cannot read " + file + (read.why.empty() ? "" : ": " + read.why));
    SceneSnapshot record;
    // ParseSnapshot gets the bytes as read, of any size up to a record, and returns one text per
    // problem; an empty list means the record is usable.
    const std::vector<std::string> problems =
        save::ParseSnapshot(read.bytes.data(), read.bytes.size(), &record);
    // A damaged record of the right size is still printed, so that its
    // fields can be seen next to what is wrong with them.
    if (read.bytes.size() == sizeof record) {
        // The raw bytes are copied over whatever ParseSnapshot wrote into record, so the fields
        // print exactly as stored.
        std::memcpy(&record, read.bytes.data(), sizeof record);
        PrintScene(record);
    }
    for (const std::string& problem : problems) std::printf("wrong: %s\n", problem.c_str());
    // The problems go to stdout before Fail writes its summary to stderr.
    if (!problems.empty()) Fail(file + " is not a usable saved game");
}

}  // namespace

void AddSaveInfoCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "save-info",
        "Print the fields of a saved game (SAVE/<n>.dat) and name every field that is wrong");
    // The option's target lives in a shared_ptr that the callback captures by value, so the string
    // outlives this function; CLI11 fills it before the callback runs.
    auto file = std::make_shared<std::string>();
    cmd->add_option("FILE", *file, "slot file on disk")->required();
    cmd->callback([file] { RunSaveInfo(*file); });
}

}  // namespace advtool

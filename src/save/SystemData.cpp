/*
 * Turns the settings block into a fixed-size byte image and back, using one table of field
 * offsets, and checks each setting against its range, putting back the default when a value is
 * outside it. LoadSystemData reads system.dat from a folder. A file that is too short, or that
 * could not be used as it is, is moved aside. Checked settings that lost something are written
 * back. ApplyStartupOptions loads the file first, falls back to defaults when no usable file was
 * read, and then applies the command-line options. Byte 0 serves both as the window-mode setting
 * and as a separate window-mode copy that callers keep apart from it.
 */
#include "save/SystemData.h"

#include <string>
#include <type_traits>
#include <vector>

#include "app/Log.h"
#include "platform/GameFiles.h"

namespace save {
namespace {

using Image = std::array<std::uint8_t, SystemData::kFileSize>;

// The one list of the block's fields and their offsets; serialising and
// deserialising both walk it. Data is SystemData or const SystemData.
template <typename Data, typename Visit>
void ForEachField(Data& d, Visit&& visit) {
    // A field of one byte takes one byte here, and any other field takes four, little-endian.
    // Offsets that are not listed, such as 8..11, are left zero by Serialize and are never read.
    visit(0, d.windowMode);
    visit(4, d.textSpeed);
    visit(12, d.autoSpeed);
    visit(16, d.textStyle);
    visit(20, d.skipUnread);
    visit(24, d.effectSpeed);
    visit(28, d.keepAutoOnChoice);
    visit(29, d.keepSkipOnChoice);
    visit(30, d.musicEnabled);
    visit(32, d.musicVolume);
    visit(36, d.seEnabled);
    visit(40, d.seVolume);
    visit(44, d.voiceEnabled);
    visit(48, d.voiceVolume);
    for (std::size_t i = 0; i < SystemData::kSpeakerCount; ++i) visit(52 + i, d.speakerFlags[i]);
    for (std::size_t i = 0; i < SystemData::kSpeakerCount; ++i)
        visit(64 + 4 * i, d.speakerVolumes[i]);
    visit(104, d.movieVolume);
    visit(109, d.movieHigh);
    visit(110, d.confirmOverwrite);
    visit(112, d.cacheSize);
    visit(116, d.vsync);
    for (std::size_t i = 0; i < SystemData::kSysVarCount; ++i) visit(120 + 4 * i, d.sysVars[i]);
}

// The value goes through uint32 so that the shifts are defined for negative values. For example,
// -2 is stored as FE FF FF FF.
void PutInt32(Image& bytes, std::size_t offset, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Works as the inverse of PutInt32: the bytes 01 00 00 00 give 1, and FE FF FF FF gives -2.
std::int32_t GetInt32(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

void Log(int level, const std::string& message) {
    app::gLog.Line(level, "system.dat", 0, message);
}

// The range of every setting, with its name for the log. The defaults come
// from a default-constructed block. Data is SystemData or const SystemData.
template <typename Data, typename Visit>
void ForEachRange(Data& d, Visit&& visit) {
    // The sysVars are not walked here, so ResetOutOfRange never changes them.
    visit("window mode", d.windowMode, 0, 1);
    visit("text speed", d.textSpeed, 0, 7);
    visit("auto speed", d.autoSpeed, 0, 7);
    visit("text style", d.textStyle, 0, 2);
    visit("skip unread", d.skipUnread, 0, 1);
    visit("effect speed", d.effectSpeed, 0, 2);
    visit("keep auto on choice", d.keepAutoOnChoice, 0, 1);
    visit("keep skip on choice", d.keepSkipOnChoice, 0, 1);
    visit("music enabled", d.musicEnabled, 0, 1);
    visit("music volume", d.musicVolume, 0, 8);
    visit("effects enabled", d.seEnabled, 0, 1);
    visit("effects volume", d.seVolume, 0, 8);
    visit("voice enabled", d.voiceEnabled, 0, 1);
    visit("voice volume", d.voiceVolume, 0, 8);
    for (std::size_t i = 0; i < SystemData::kSpeakerCount; ++i)
        visit("speaker flag " + std::to_string(i), d.speakerFlags[i], 0, 1);
    for (std::size_t i = 0; i < SystemData::kSpeakerCount; ++i)
        visit("speaker volume " + std::to_string(i), d.speakerVolumes[i], 0, 8);
    visit("movie volume", d.movieVolume, 0, 8);
    visit("movie resolution", d.movieHigh, 0, 1);
    visit("confirm overwrite", d.confirmOverwrite, 0, 1);
    visit("cache size", d.cacheSize, 0, 3);
    visit("vsync", d.vsync, 0, 1);
}

}  // namespace

// The walk writes windowMode into byte 0 and then overwrites it with windowModeCopy. The byte on
// disk is therefore the copy.
Image SystemData::Serialize(std::uint8_t windowModeCopy) const {
    Image bytes{};
    ForEachField(*this, [&bytes](std::size_t offset, const auto& field) {
        // The choice between one and four bytes is made at compile time from the field's own size.
        // This matches the rule that Deserialize uses.
        if constexpr (sizeof(field) == 1)
            bytes[offset] = field;
        else
            PutInt32(bytes, offset, field);
    });
    bytes[0] = windowModeCopy;
    return bytes;
}

SystemData SystemData::Deserialize(const std::uint8_t* bytes) {
    SystemData d;
    ForEachField(d, [bytes](std::size_t offset, auto& field) {
        if constexpr (sizeof(field) == 1)
            field = bytes[offset];
        else
            field = GetInt32(bytes, offset);
    });
    return d;
}

// The defaults are gathered in walk order, and the second walk takes them back by index. Both
// walks must list the same fields in the same order. The return value is the count of fields
// replaced: for example, a textSpeed of 9 is outside 0..7, so it is set to the default textSpeed
// and counts one.
int SystemData::ResetOutOfRange(ParseNotes* notes) {
    // Offsets match: the defaults are read off a default block walked in
    // the same order.
    const SystemData defaults;
    std::vector<std::int32_t> defaultValues;
    ForEachRange(defaults, [&](const std::string&, const auto& field, int, int) {
        defaultValues.push_back(field);
    });
    int replaced = 0;
    std::size_t i = 0;
    ForEachRange(*this, [&](const std::string& name, auto& field, int lo, int hi) {
        const std::int32_t fallback = defaultValues[i++];
        const std::int32_t value = field;
        if (value >= lo && value <= hi) return;
        if (notes)
            notes->Add(name + " " + std::to_string(value) + " is outside " + std::to_string(lo) +
                           ".." + std::to_string(hi) + "; the default " + std::to_string(fallback) +
                           " is used",
                       true);
        // The cast narrows the int32 default to the field's own type, which may be a single byte.
        field = static_cast<std::remove_reference_t<decltype(field)>>(fallback);
        ++replaced;
    });
    return replaced;
}

std::string SystemDataPath(const std::string& folder) {
    return folder + "/system.dat";
}

bool ParseSystemData(const std::uint8_t* bytes, std::size_t size, SystemData* out,
                     bool* windowModeCopy, ParseNotes* notes) {
    // A short file is refused with no note. The caller then moves the file aside with a message
    // about its size.
    if (size < SystemData::kFileSize) return false;
    // A longer file is still parsed. The note is marked lossy, so LoadSystemData keeps the
    // original before writing over it.
    if (size > SystemData::kFileSize && notes)
        notes->Add("is " + std::to_string(size) + " bytes, longer than " +
                       std::to_string(SystemData::kFileSize) + "; the extra bytes are not used",
                   true);
    SystemData d = SystemData::Deserialize(bytes);
    d.ResetOutOfRange(notes);
    // Byte 0 is the window-mode copy as well as the setting: a bad byte
    // gives the default for both.
    if (windowModeCopy) *windowModeCopy = d.windowMode != 0;
    if (out) *out = d;
    return true;
}

SystemDataLoad LoadSystemData(const std::string& folder, SystemData* out, bool* windowModeCopy) {
    const std::string path = SystemDataPath(folder);
    DataFileRead file = ReadDataFile(path, "system.dat", kFixedDataFileMaxBytes);
    if (file.missing) {
        Log(1, "not found; the settings start from their defaults");
        return SystemDataLoad::Missing;
    }
    // When no bytes came back, pathFree chooses between Kept and InPlace. ApplyStartupOptions
    // writes nothing when the result is InPlace.
    if (!file.bytes) return file.pathFree ? SystemDataLoad::Kept : SystemDataLoad::InPlace;
    SystemData data;
    bool copy = true;
    ParseNotes notes;
    if (!ParseSystemData(file.bytes->data(), file.bytes->size(), &data, &copy, &notes)) {
        const bool moved = KeepUnusableFile(
            path, "system.dat",
            "is " + std::to_string(file.bytes->size()) + " bytes, shorter than " +
                std::to_string(SystemData::kFileSize) + "; the settings start from their defaults");
        return moved ? SystemDataLoad::Kept : SystemDataLoad::InPlace;
    }
    for (const std::string& line : notes.lines) Log(2, line);
    // Writing the checked settings back would lose what the file held: the
    // file goes aside first, then the checked settings take its place, so
    // the next run finds them.
    if (notes.lossy && KeepUnusableFile(path, "system.dat", "was not used as it is"))
        WriteSystemData(folder, data, copy);
    if (out) *out = data;
    if (windowModeCopy) *windowModeCopy = copy;
    return SystemDataLoad::Read;
}

bool ReadSystemData(const std::string& folder, SystemData* out, bool* windowModeCopy) {
    // Every outcome other than Read counts as false, including a missing file.
    return LoadSystemData(folder, out, windowModeCopy) == SystemDataLoad::Read;
}

bool WriteSystemData(const std::string& folder, const SystemData& data, bool windowModeCopy) {
    const Image bytes = data.Serialize(windowModeCopy ? 1 : 0);
    std::string why;
    if (platform::WriteFileAtomic(SystemDataPath(folder), bytes.data(), bytes.size(), &why))
        return true;
    Log(2, "cannot be written (" + why + "); the settings of this run are not kept");
    return false;
}

StartupDisplay ApplyStartupOptions(const std::string& commandLine, SystemData* data,
                                   bool* windowModeCopy, const std::string& folder) {
    StartupDisplay result;
    bool copy = true;
    // Only a Read result fills *data. For every other result, SetDefaults below provides the
    // values.
    const SystemDataLoad load = LoadSystemData(folder, data, &copy);
    // An unusable file that stays where it is must not be replaced: this run
    // keeps its settings in memory only.
    const bool mayWrite = load != SystemDataLoad::InPlace;
    if (load != SystemDataLoad::Read) {
        // No usable file: the copy keeps its start value (windowed), and
        // the defaults are written at once.
        data->SetDefaults();
        copy = true;
        if (mayWrite) result.wroteFile = WriteSystemData(folder, *data, copy);
    }
    if (windowModeCopy) *windowModeCopy = copy;

    auto given = [&commandLine](const char* option) {
        // This is a plain substring search over the whole command line, so any argument that
        // contains "-full" or "-window" counts as that option.
        return commandLine.find(option) != std::string::npos;
    };
    bool anyOption = false;
    if (given("-low_movie")) {
        data->movieHigh = 0;
        anyOption = true;
    }
    if (given("-full")) {
        data->windowMode = 0;
        result.windowed = false;
        anyOption = true;
    }
    // "-window" is checked after "-full", so when both are given the result is windowed mode.
    if (given("-window")) {
        data->windowMode = 1;
        result.windowed = true;
        anyOption = true;
    }
    // The file is rewritten only when an option was given and the load did not leave an unusable
    // file in place.
    if (anyOption && mayWrite && WriteSystemData(folder, *data, copy)) result.wroteFile = true;
    return result;
}

}  // namespace save

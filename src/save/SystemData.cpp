#include "save/SystemData.h"

#include <filesystem>
#include <optional>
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

void PutInt32(Image& bytes, std::size_t offset, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetInt32(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

void Log(int level, const std::string& message) {
    app::gLog.Line(level, "system.dat", 0, message);
}

// A file too short to hold the settings cannot be used, and the caller
// replaces it with the defaults. Its bytes are kept beside it as
// system.dat.bad (the latest damaged file only) so that nothing the player
// had is destroyed without a trace.
void KeepDamagedCopy(const std::string& folder, const std::vector<std::uint8_t>& bytes) {
    const std::string bad = SystemDataPath(folder) + ".bad";
    if (!platform::WriteFileAtomic(bad, bytes.data(), bytes.size()))
        Log(2, "could not keep the damaged file as " + bad);
}

}  // namespace

Image SystemData::Serialize(std::uint8_t windowModeCopy) const {
    Image bytes{};
    ForEachField(*this, [&bytes](std::size_t offset, const auto& field) {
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

std::string SystemDataPath(const std::string& folder) {
    return folder + "/system.dat";
}

bool ReadSystemData(const std::string& folder, SystemData* out, bool* windowModeCopy) {
    const std::string path = SystemDataPath(folder);
    std::optional<std::vector<std::uint8_t>> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            Log(2, "cannot be read; the settings start from their defaults");
        else
            Log(1, "not found; the settings start from their defaults");
        return false;
    }
    if (bytes->size() < SystemData::kFileSize) {
        Log(2, "is " + std::to_string(bytes->size()) + " bytes, shorter than " +
                   std::to_string(SystemData::kFileSize) +
                   "; the settings start from their defaults and the old file is kept as "
                   "system.dat.bad");
        KeepDamagedCopy(folder, *bytes);
        return false;
    }
    if (bytes->size() > SystemData::kFileSize)
        Log(1, "is longer than " + std::to_string(SystemData::kFileSize) +
                   " bytes; the extra bytes are ignored");
    if (out) *out = SystemData::Deserialize(bytes->data());
    if (windowModeCopy) *windowModeCopy = (*bytes)[0] != 0;
    return true;
}

bool WriteSystemData(const std::string& folder, const SystemData& data, bool windowModeCopy) {
    const Image bytes = data.Serialize(windowModeCopy ? 1 : 0);
    if (platform::WriteFileAtomic(SystemDataPath(folder), bytes.data(), bytes.size())) return true;
    Log(2, "cannot be written; the settings of this run are not kept");
    return false;
}

StartupDisplay ApplyStartupOptions(const std::string& commandLine, SystemData* data,
                                   bool* windowModeCopy, const std::string& folder) {
    StartupDisplay result;
    bool copy = true;
    if (!ReadSystemData(folder, data, &copy)) {
        // No usable file: the copy keeps its start value (windowed), and
        // the defaults are written at once.
        data->SetDefaults();
        copy = true;
        result.wroteFile = WriteSystemData(folder, *data, copy);
    }
    if (windowModeCopy) *windowModeCopy = copy;

    auto given = [&commandLine](const char* option) {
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
    if (given("-window")) {
        data->windowMode = 1;
        result.windowed = true;
        anyOption = true;
    }
    if (anyOption && WriteSystemData(folder, *data, copy)) result.wroteFile = true;
    return result;
}

}  // namespace save

#include "save/KeptFile.h"

#include <filesystem>
#include <system_error>

#include "app/Log.h"
#include "platform/GameFiles.h"

namespace save {

bool KeepUnusableFile(const std::string& path, const std::string& source,
                      const std::string& problem) {
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(path, ec).type();
    std::string where;
    bool moved = false;
    if (type != std::filesystem::file_type::regular) {
        where = "left in place untouched; this run keeps its data in memory only";
    } else {
        // A move fails only where the folder refuses changes (no write
        // permission, a read-only file system, a sticky folder and another
        // owner), and there every later write of this file fails as well:
        // the data of this run then really stays in memory only.
        std::string why;
        auto bad = platform::MoveAside(path, &why);
        moved = bad.has_value();
        where = moved ? "kept as " + bad->string()
                      : "could not be moved aside (" + why +
                            "), left in place; this run keeps its data in memory only";
    }
    app::gLog.Line(2, source, 0, problem + "; " + where);
    return moved;
}

DataFileRead ReadDataFile(const std::string& path, const std::string& source,
                          std::uint64_t maxBytes) {
    DataFileRead out;
    platform::FileRead file = platform::ReadRegularFile(path, maxBytes);
    switch (file.status) {
        case platform::FileStatus::Ok:
            out.bytes = std::move(file.bytes);
            break;
        case platform::FileStatus::Missing:
            out.missing = true;
            out.pathFree = true;
            break;
        case platform::FileStatus::NotRegular:
        case platform::FileStatus::Unreadable:
        case platform::FileStatus::TooLarge:
            out.pathFree = KeepUnusableFile(path, source, "cannot be read: " + file.why);
            break;
    }
    return out;
}

}  // namespace save

/*
 * Fills a separate save folder with the engine's data files from the game folder, without
 * overwriting anything. FileGroups lists the files that travel together. CopyMissingSaveFiles
 * skips every group with any member already in the save folder. For the rest, CopyOne copies each
 * file through a bounded read and an atomic write, then gives the copy the source's times.
 */
#include "save/SaveFolderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "save/ReadTextData.h"
#include "save/SaveSlots.h"

namespace save {
namespace {

constexpr const char* kSource = "SaveFolder";

// The files copied together: each data file alone, each slot's files as one.
std::vector<std::vector<std::string>> FileGroups() {
    std::vector<std::vector<std::string>> groups = {
        {"system.dat"}, {"data.dat"}, {ReadTextData::kFileName}};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string base = "SAVE/" + std::to_string(slot);
        // There is one group per slot, from 0 to kSlotCount - 1. Each holds the record, the
        // thumbnail and their staged ".new" files.
        groups.push_back({base + ".dat", base + ".bmp", base + ".dat.new", base + ".bmp.new"});
    }
    return groups;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // A path counts as present unless lstat reports ENOENT. A path that cannot be checked is
    // therefore treated as there, and its group is not copied over it.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Copies one file; false (logged) when it was there and could not be copied.
bool CopyOne(const std::string& from, const std::string& to) {
    struct stat st {};
    // lstat does not follow a symbolic link. A link or any other non-regular file is skipped here
    // without a log line.
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The largest of these files, text.dat, is bounded so; nothing larger
    // is one of them.
    platform::FileRead file = platform::ReadRegularFile(from, ReadTextData::kMaxFileBytes);
    std::string why = file.why;
    if (file.status == platform::FileStatus::Ok &&
        platform::WriteFileAtomic(to, file.bytes.data(), file.bytes.size(), &why)) {
        // The copy takes the source's access and modification times. AT_SYMLINK_NOFOLLOW applies
        // them to the path itself.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
        return true;
    }
    app::gLog.Line(2, kSource, 0,
                   platform::Sjis(from + " could not be copied to " + to + ": " + why));
    return false;
}

}  // namespace

int CopyMissingSaveFiles(const std::string& gameFolder, const std::string& saveFolder) {
    // When both folders are the same, every file is already where it is read from.
    if (gameFolder == saveFolder) return 0;
    int copied = 0;
    for (const std::vector<std::string>& group : FileGroups()) {
        bool present = false;
        // A single member already in the save folder is enough to skip the whole group.
        for (const std::string& name : group) present = present || Exists(saveFolder + "/" + name);
        if (present) continue;
        for (const std::string& name : group) {
            const std::string from = gameFolder + "/" + name;
            if (!Exists(from)) continue;
            // The SAVE folder is created with mode 0700 before the first slot file is copied. When
            // it already exists, the call changes nothing.
            if (name.rfind("SAVE/", 0) == 0) ::mkdir((saveFolder + "/SAVE").c_str(), 0700);
            if (CopyOne(from, saveFolder + "/" + name)) ++copied;
        }
    }
    // The number of files copied goes in the log line's number field.
    if (copied > 0)
        app::gLog.Line(1, kSource, copied,
                       platform::Sjis("files of the game folder copied into " + saveFolder));
    return copied;
}

}  // namespace save

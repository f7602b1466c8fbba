#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class PackArchive;
class ScriptReader;

// The gallery lists of the game, read once at start-up from the system
// package: the CG list ("CONFIG\CGMODE.TXT", one entry per line, each
// naming its pictures separated by commas, the first being the entry's key
// picture) and the memories gallery's size ("CONFIG\OMOIDEMODE.TXT", lines
// "count,per page"; the last such line stands). The seen flags themselves
// are in GalleryData (data.dat), by index in the CG list.
namespace save {

struct GalleryList {
    // data.dat has one seen flag per CG and 20 memory flags; the gallery
    // shows at most 60 entries. Lists that are longer are cut (logged), so
    // an index from this list always has its flag.
    static constexpr std::size_t kMaxCgs = 256;
    static constexpr std::size_t kMaxEntries = 60;
    static constexpr int kMaxMemories = 20;

    struct Cg {
        std::string name;  // as the list writes it (Shift-JIS)
        int entry = 0;     // the line it belongs to, from 0
    };
    struct Entry {
        int firstCg = 0;  // index of its key picture in cgs
        int cgCount = 0;  // at least 1
    };
    std::vector<Cg> cgs;  // every picture of every entry, in file order
    std::vector<Entry> entries;
    int memoryCount = 0;
    int memoriesPerPage = 0;

    // The index in cgs of the picture called name: name up to its first "."
    // equals the list's name without regard to letter case (double-byte
    // characters compare exactly). -1 when none.
    int FindCg(std::string_view name) const;

    // Read from an open reader: each token other than line ends and empty
    // tokens is one line of the file, and "EOF" ends it. Replace the lists.
    void LoadCgList(ScriptReader& reader);
    void LoadMemoryList(ScriptReader& reader);

    // Reads both files from the package (null: gSystemPack), each with its
    // log line; a file that cannot be read is logged and leaves its list
    // empty.
    void Read(const PackArchive* pack = nullptr);
};

}  // namespace save

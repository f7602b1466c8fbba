#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Sjis.h"

// What a text page records besides the window: the speaker table of
// "@def_text", the page's voice names, the text history the player reads
// back, and the copy of the scene record taken for every page (rollback).
// Plain values with fixed arrays; every text is Shift-JIS, zero-terminated,
// cut to its field.
namespace text {

inline constexpr int kSpeakerCount = 128;
inline constexpr std::size_t kSpeakerNameBytes = 16;  // 15 bytes and the terminator
inline constexpr std::uint16_t kUndefinedColour = 0xFFFF;

// Copies text into a zero-terminated field of N bytes, cut at a character
// boundary so that no half of a double-byte character is kept. The rest of
// the field is zero.
template <std::size_t N>
void CopyField(std::array<char, N>* field, std::string_view text) {
    field->fill('\0');
    std::size_t n = 0;
    while (n < text.size() && text[n] != '\0') {
        const std::size_t width = platform::IsSjisLead(static_cast<unsigned char>(text[n])) ? 2 : 1;
        if (n + width > text.size() || n + width > N - 1) break;
        n += width;
    }
    text.copy(field->data(), n);
}
// The text of a field up to its terminator.
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field.data(), n);
}

struct Speaker {
    std::array<char, kSpeakerNameBytes> name{};
    std::uint16_t reserved = 0;
    std::uint16_t colour = kUndefinedColour;  // A4R4G4B4 base colour of the page's glyphs
    std::uint8_t nameShown = 0;               // 1 shows the name plate
    std::uint8_t spare = 0;
};

// Entries 0..127; every entry starts undefined (empty name, colour 0xFFFF).
struct SpeakerTable {
    std::array<Speaker, kSpeakerCount> entries{};
    void Reset() { entries.fill(Speaker{}); }
    static bool InRange(int number) { return number >= 0 && number < kSpeakerCount; }
};

// Milliseconds between two revealed characters for the text-speed options
// 0..7 (250 down to 0; 7 shows the page at once), and the auto-mode wait of
// the auto-speed options 0..7 (1000 x (option + 1)). Settings outside 0..7
// count as the nearest end.
int TextSpeedDelay(int option);
int AutoWait(int option);

// "on", "ON" and "On" switch a speaker's name plate on; anything else off.
bool IsOnWord(std::string_view word);
// The colour digits of "@def_text": hexadecimal, read as far as they go, kept
// in 16 bits ("F00F" gives 0xF00F; no digits give 0).
std::uint16_t ParseColour(std::string_view digits);

// The voices named on a page: 16 slots of 63 bytes and a terminator.
struct PageVoices {
    static constexpr int kSlots = 16;
    static constexpr std::size_t kNameBytes = 64;
    std::array<std::array<char, kNameBytes>, kSlots> names{};
    int stored = 0;        // names stored by the page
    int count = 0;         // slots already played (the sound channels count up)
    bool pending = false;  // the page's voices wait to be started
    void Clear() { *this = PageVoices{}; }
    // Stores the comma-separated list: an empty item at its start is
    // skipped, the list is cut at 16 names, a name over 63 bytes is refused
    // (returned false for it, the others are kept). The page's voices are
    // pending when at least one name was stored.
    bool Store(std::string_view list);
};

// One page of the text history: three lines of 61 bytes, the speaker name
// and whether the name plate was shown.
struct HistoryEntry {
    static constexpr std::size_t kLineBytes = 62;
    std::array<std::array<char, kLineBytes>, 3> lines{};
    std::array<char, kSpeakerNameBytes> name{};
    bool nameShown = false;
};

// A fixed ring of the last N values, oldest first: the text history and the
// rollback copies grow together, one per page, and drop their oldest value
// once N are held.
template <typename T, int N>
class PageRing {
  public:
    static constexpr int kCapacity = N;
    int Count() const { return count_; }
    // The entry the next page writes: a fresh value at the end, after the
    // oldest has been dropped when the ring is full.
    T& Begin() {
        if (count_ == N) {
            for (int i = 1; i < N; ++i) items_[i - 1] = items_[i];
            --count_;
        }
        items_[count_] = T{};
        return items_[count_];
    }
    // Makes the entry begun last part of the ring.
    void Commit() {
        if (count_ < N) ++count_;
    }
    // Entry i, 0 the oldest; i must be below Count().
    const T& At(int i) const { return items_[i]; }
    void Clear() { count_ = 0; }

  private:
    std::array<T, N> items_{};
    int count_ = 0;
};

// The character animation's steps, kept at the start of the record's
// reserved run (which other writers leave zero), so that a loaded or
// rolled-back animation goes on with the steps it had. `tag` says the run
// holds them: a record without it keeps the steps the engine has.
struct AnimeStepsRecord {
    static constexpr std::array<char, 4> kTag = {'A', 'N', 'I', '1'};
    static constexpr int kSteps = 32;
    std::array<char, 4> tag{};
    std::int32_t step = 0;
    std::uint8_t paused = 0;
    std::array<std::uint8_t, 3> zero{};
    std::array<std::int32_t, kSteps> patterns{};
    std::array<std::int32_t, kSteps> waits{};
};
static_assert(sizeof(AnimeStepsRecord) == 268);

// The scene record: what a saved game and a rollback to a page restore. It
// is the saved slot file byte for byte (6640 bytes, little-endian), so every
// field sits at its fixed offset (checked below) and every flag is a byte, so
// that any file content is a valid value. Texts are zero-terminated Shift-JIS
// with zero bytes after the terminator; picture names are kept without their
// "BG\\" / "CHR\\" folder. The zero runs and the rest of the reserved run stay
// zero.
struct SceneSnapshot {
    static constexpr std::int32_t kVersion = 1000;
    static constexpr std::size_t kNameBytes = 64;
    static constexpr int kEffectChannels = 8;
    using Name = std::array<char, kNameBytes>;

    std::int32_t version = kVersion;
    Name scriptName{};
    std::int32_t position = 0;       // reader position of the page token
    std::array<Name, 6> chrNames{};  // A0, A1, B0, B1, C0, C1
    std::array<std::int32_t, 3> chrCurrent{};
    std::array<std::int32_t, 6> chrAlpha{};  // alpha of each channel's first tile
    std::array<std::int32_t, 3> chrPosition{};
    std::array<std::uint8_t, 3> chrVisible{};
    std::uint8_t animeActive = 0;
    std::uint8_t allLayersRaster = 0;
    std::array<Name, 2> bgNames{};
    std::array<std::uint8_t, 67> zero637{};
    std::int32_t bgCurrent = 0;
    std::uint8_t zero708 = 0;
    std::uint8_t bgRaster = 0;
    std::array<std::uint8_t, 2> zero710{};
    AnimeStepsRecord animeSteps;
    std::array<std::uint8_t, 1893 - sizeof(AnimeStepsRecord)> reserved{};
    std::array<Name, kEffectChannels> effectNames{};  // without "SOUND\\SE\\"
    std::array<std::uint8_t, kEffectChannels> effectLoop{};
    std::array<std::uint8_t, kEffectChannels> effectPlaying{};
    std::array<std::uint8_t, 35> zero3133{};
    Name musicName{};  // without "SOUND\\BGM\\"
    std::uint8_t musicPlaying = 0;
    std::uint8_t musicLoop = 0;
    std::array<std::uint8_t, 6> zero3234{};
    SpeakerTable speakers;
    std::uint8_t windowShown = 0;
    std::uint8_t zero6057 = 0;
    std::array<char, 78> movieName{};
    std::uint8_t rollbackEnabled = 0;
    std::array<char, 63> comment{};
    std::array<std::int32_t, 6> favourVars{};
    std::array<std::uint8_t, 12> zero6224{};
    std::array<std::int32_t, 101> scriptVars{};
};

// The record is written and read as its bytes: its layout is the file's.
static_assert(std::endian::native == std::endian::little, "the saved record is little-endian");
static_assert(sizeof(Speaker) == 22 && sizeof(SpeakerTable) == 2816);
static_assert(sizeof(SceneSnapshot) == 6640);
static_assert(offsetof(SceneSnapshot, scriptName) == 4 && offsetof(SceneSnapshot, position) == 68);
static_assert(offsetof(SceneSnapshot, chrNames) == 72 &&
              offsetof(SceneSnapshot, chrCurrent) == 456);
static_assert(offsetof(SceneSnapshot, chrAlpha) == 468 &&
              offsetof(SceneSnapshot, chrPosition) == 492);
static_assert(offsetof(SceneSnapshot, chrVisible) == 504 &&
              offsetof(SceneSnapshot, animeActive) == 507);
static_assert(offsetof(SceneSnapshot, allLayersRaster) == 508 &&
              offsetof(SceneSnapshot, bgNames) == 509);
static_assert(offsetof(SceneSnapshot, bgCurrent) == 704 &&
              offsetof(SceneSnapshot, bgRaster) == 709);
static_assert(offsetof(SceneSnapshot, animeSteps) == 712 &&
              offsetof(SceneSnapshot, effectNames) == 2605);
static_assert(offsetof(SceneSnapshot, effectLoop) == 3117 &&
              offsetof(SceneSnapshot, effectPlaying) == 3125);
static_assert(offsetof(SceneSnapshot, musicName) == 3168 &&
              offsetof(SceneSnapshot, musicPlaying) == 3232);
static_assert(offsetof(SceneSnapshot, musicLoop) == 3233 &&
              offsetof(SceneSnapshot, speakers) == 3240);
static_assert(offsetof(SceneSnapshot, windowShown) == 6056 &&
              offsetof(SceneSnapshot, movieName) == 6058);
static_assert(offsetof(SceneSnapshot, rollbackEnabled) == 6136 &&
              offsetof(SceneSnapshot, comment) == 6137);
static_assert(offsetof(SceneSnapshot, favourVars) == 6200 &&
              offsetof(SceneSnapshot, scriptVars) == 6236);
static_assert(std::is_trivially_copyable_v<SceneSnapshot>);

// One page of the history: what the player reads back, and the scene record
// taken for it. Both live in one entry so that they stay indexed alike.
struct HistoryPage {
    HistoryEntry text;
    SceneSnapshot scene;
    // Where the page stands for a translation ("SCP/startup.scp:38"); kept
    // in memory only, as the history is.
    std::string context;
};

inline constexpr int kHistoryPages = 50;
using TextHistory = PageRing<HistoryPage, kHistoryPages>;

// A history line: a line of 61 bytes or more is stored as the overflow text
// "◆文字数制限オーバー◆".
void StoreHistoryLine(HistoryEntry* entry, int line, std::string_view text);

// An effect channel's sound in the record: the path it was loaded with
// ("SOUND\\SE\\rain.wav"), or the name without its folder when the path
// does not fit the field. Read back, a name with the folder is taken as it
// is and one without gets it (records written both ways load).
std::string EffectFieldName(std::string_view soundPath);
std::string EffectPathOfField(std::string_view fieldName);

}  // namespace text

// Feeds arbitrary bytes to the saved-game loader: the slot file's checks,
// then, for a record they accept, the restore of the scene on a game object
// without a device or packages (every picture, sound and script load fails
// and is logged). Nothing may crash or index past an array, and a record
// that was accepted must be accepted again as the bytes it was copied to.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/Log.h"
#include "game/Adv.h"
#include "save/SaveSlots.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* adv = new CADV();  // several MB: made once for the run
    text::SceneSnapshot record;
    if (!save::ParseSnapshot(data, size, &record).empty()) return 0;
    if (std::memcmp(&record, data, sizeof record) != 0) __builtin_trap();
    adv->RestoreScene(record, (data[4] & 1) != 0);
    // The reader sits on the page, or at 0 when the script could not be
    // opened (its token count is then below 0).
    const int position = adv->Reader.GetPosition();
    if (position < 0 || (adv->Reader.TokenCount() >= 0 && position > adv->Reader.TokenCount()))
        __builtin_trap();
    // The restored scene is what the next page records.
    adv->CaptureSceneRecord(adv->Reader.GetPosition());
    text::SceneSnapshot again;
    std::vector<std::uint8_t> bytes(sizeof again);
    std::memcpy(bytes.data(), &adv->SceneRecord, bytes.size());
    if (!save::ParseSnapshot(bytes.data(), bytes.size(), &again).empty()) __builtin_trap();
    app::gLog.Clear();
    return 0;
}

#pragma once
// The game object for the benchmarks that link the engine's libraries.
#include <memory>

#include "BenchSetup.h"
#include "game/Adv.h"

namespace bench {

// Releases the game object's device objects (textures, fonts, the message
// window, the screens' pictures) before deleting it.
struct ReleaseGame {
    void operator()(CADV* adv) const {
        adv->ReleaseDeviceObjects();
        delete adv;
    }
};
using Game = std::unique_ptr<CADV, ReleaseGame>;

// A new game object attached to the headless window and device, with no
// input. On the heap: it is several megabytes (every tile is a sprite).
inline Game AttachGame(Headless& headless) {
    Game adv(new CADV());
    adv->Attach(&headless.Window(), &headless.Device(), nullptr);
    return adv;
}

}  // namespace bench

// The sound mode's pictures of the demo: its background and its pieces on
// system sheet 2.
#pragma once
#include "DemoCanvas.h"

namespace demo {

// The background "CONFIG\SOUNDMODE.png", 800 x 600.
Picture SoundModeBackground();

// The previous, play, stop and next buttons (normal and lit) in the sheet's
// top-left 192 x 192, and the bordered panel's 8 x 8 corner ring at
// (232, 224). The sheet's other pieces stay as they are.
void SoundModePieces(Picture& sheet);

}  // namespace demo

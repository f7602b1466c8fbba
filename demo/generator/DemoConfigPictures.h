// The configuration screen's pictures of the demo: its background and its
// pieces in the dialog picture (DemoConfigPictures.cpp).
#pragma once
#include "DemoCanvas.h"

namespace demo {

// The background "CONFIG\OPTION.png", 800 x 600.
Picture ConfigBackground();

// Into the dialog picture: the 3 x 3 frame pieces at (0, 0)-(96, 96), the
// tab pieces (shown tab at x 96, the other at x 128: top, middle and bottom,
// 32 x 32 each) and the two 16 x 96 tab labels at x 160 and 176. The back
// button and the toggle at x 192 and beyond stay as they are.
void ConfigDialogPieces(Picture& dialog);

}  // namespace demo

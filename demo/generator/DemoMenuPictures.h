// System picture 1 of the demo: the story controls, the in-game menu and
// the text history's pieces (DemoMenuPictures.cpp).
#pragma once
#include "DemoCanvas.h"

namespace demo {

Picture MenuSheet();

}  // namespace demo

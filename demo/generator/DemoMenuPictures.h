// System picture 1 of the demo: the story controls, the in-game menu and
// the text history's pieces; system picture 3: the yes and no buttons
// (DemoMenuPictures.cpp).
#pragma once
#include "DemoCanvas.h"

namespace demo {

Picture MenuSheet();
Picture YesNoSheet();

}  // namespace demo

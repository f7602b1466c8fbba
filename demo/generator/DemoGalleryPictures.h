// The galleries' pictures of the demo (DemoGalleryPictures.cpp): the two
// backgrounds, the locked picture and the thumbnails.
#pragma once
#include <vector>

#include "DemoCanvas.h"

namespace demo {

// Adds the galleries' pictures to the jobs. The thumbnails are the demo's
// backgrounds reduced to 160 x 120, drawn by the jobs already listed for
// "bg/BG/<name>.png".
void AddGalleryPictures(std::vector<PictureJob>& jobs);

}  // namespace demo

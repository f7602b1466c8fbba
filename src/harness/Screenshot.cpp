/*
 * Writes the run's requested screenshots and reports those that never got written. AfterDraw is
 * called with each drawn frame's number; each request for that frame reads the device's pixels and
 * stores in its outcome whether the PNG was written and, if not, why. Finish reads those outcomes
 * at the end to tell an unwritable file from a frame that never came.
 */
#include "harness/Screenshot.h"

#include <cstdio>

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "render/RenderDevice.h"
#include "resource/PngWriter.h"

namespace harness {

bool WritePngRgb(const std::filesystem::path& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb, std::string* why) {
    // The buffer must hold exactly width times height times 3 bytes; 640 by 480 needs 921600. The
    // product is taken in size_t.
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        if (why) *why = "the picture has the wrong size";
        return false;
    }
    auto png = EncodePng(width, height, rgb.data(), PngSamples::Rgb);
    if (!png) {
        if (why) *why = "the PNG encoder failed";
        return false;
    }
    if (!platform::WriteFileAtomic(path, png->data(), png->size())) {
        if (why) *why = "cannot write the file";
        return false;
    }
    return true;
}

void Screenshots::AfterDraw(int frame, const RenderDevice& device) {
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        // Several requests may name one frame; each reads the pixels and writes its own file.
        if (requests_[i].frame != frame) continue;
        std::string why;
        outcome_[i].written = WritePngRgb(requests_[i].path, RenderDevice::kWidth,
                                          RenderDevice::kHeight, device.ReadPixelsRgb(), &why);
        if (!outcome_[i].written) {
            outcome_[i].problem = why;
            app::gLog.Line(2, "Screenshot", frame, requests_[i].path.string() + ": " + why);
        }
    }
}

bool Screenshots::Finish() const {
    bool all = true;
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        if (outcome_[i].written) continue;
        all = false;
        const std::string path = requests_[i].path.string();
        // An empty problem means this frame was never drawn, since a failed write in AfterDraw
        // always stores a reason from WritePngRgb.
        if (outcome_[i].problem.empty()) {
            app::gLog.Line(2, "Screenshot", requests_[i].frame,
                           path + ": the run ended before this frame");
            // Only this case is logged here; a failed write was logged when it happened.
            std::fprintf(stderr,
                         "advplay: screenshot %s not written: the run ended before frame %d\n",
                         path.c_str(), requests_[i].frame);
        } else {
            std::fprintf(stderr, "advplay: screenshot %s not written: %s\n", path.c_str(),
                         outcome_[i].problem.c_str());
        }
    }
    return all;
}

}  // namespace harness

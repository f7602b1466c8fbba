/*
 * Writes the screenshots requested for given frames and reports those never taken. AfterDraw,
 * given each drawn frame's number, writes every request for that frame as a PNG of the device's
 * pixels. ReportMissed logs the requests whose frame never came.
 */
#include "app/Screenshot.h"

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "render/RenderDevice.h"
#include "resource/PngWriter.h"

namespace app {

bool WritePngRgb(const std::filesystem::path& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb, std::string* why) {
    // The buffer must be tightly packed RGB, three bytes a pixel: 800 x 600 needs exactly
    // 1,440,000 bytes. The sizes are multiplied in size_t so that large ones cannot overflow int.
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
    // Grows the taken flags to the request count, with new ones false.
    taken_.resize(requests_.size(), false);
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        if (requests_[i].frame != frame) continue;
        // A request is marked taken even when the write fails, so its failure is logged here and
        // not again as missed.
        taken_[i] = true;
        std::string why;
        if (!WritePngRgb(requests_[i].path, RenderDevice::kWidth, RenderDevice::kHeight,
                         device.ReadPixelsRgb(), &why))
            gLog.Line(2, "Screenshot", frame, requests_[i].path.string() + ": " + why);
    }
}

void Screenshots::ReportMissed() const {
    for (std::size_t i = 0; i < requests_.size(); ++i)
        if (i >= taken_.size() || !taken_[i])
            gLog.Line(2, "Screenshot", requests_[i].frame,
                      requests_[i].path.string() + ": the run ended before this frame");
}

}  // namespace app

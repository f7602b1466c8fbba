#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class RenderDevice;

namespace harness {

// Encodes RGB rows (top row first, 3 bytes a pixel, no padding) as an 8-bit
// RGB PNG and writes it through a temporary file renamed over the target,
// so a reader never sees half a picture. False with a reason.
bool WritePngRgb(const std::filesystem::path& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb, std::string* why);

// The --screenshot requests of a run: after frame N is drawn, its logical
// picture goes to the file. A picture that cannot be written is logged and
// the run goes on to its end; the run then fails, since output it was asked
// for is missing (see Finish).
class Screenshots {
  public:
    struct Request {
        int frame = 0;
        std::filesystem::path path;
    };
    explicit Screenshots(std::vector<Request> requests)
        : requests_(std::move(requests)), outcome_(requests_.size()) {}

    bool Empty() const { return requests_.empty(); }
    // Called once the frame's picture is complete, before it is presented.
    void AfterDraw(int frame, const RenderDevice& device);
    // At the end of the run: every request without its file (not writable,
    // or its frame never came) is logged and named on stderr. True when
    // every requested file was written.
    bool Finish() const;

  private:
    struct Outcome {
        bool written = false;
        std::string problem;  // why the file is missing; empty: frame not reached
    };
    std::vector<Request> requests_;
    std::vector<Outcome> outcome_;
};

}  // namespace harness

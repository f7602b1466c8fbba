#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/ProseCanvas.h"
#include "render/ProseText.h"
#include "render/TextLayout.h"

class RenderDevice;

namespace render {

// Short translated texts of the screens (labels, questions, slot listings)
// laid out in proportional glyphs as the story's translated text is, placed
// in a rectangle by the interface fonts' format flags. Each text is laid out
// and painted once into a canvas of its own and kept while it is drawn
// again; the least recently drawn goes when more are wanted.
class ProseLabels {
  public:
    static constexpr std::size_t kKept = 48;

    void SetDevice(RenderDevice* device) { device_ = device; }
    // Frees the canvases (the device is going away).
    void Release();

    // Draws utf8 at cellHeight in rect with the flags of TextLayout.h
    // (alignment, word break, single line, no clip) in colour argb. Returns
    // the height of the text block; 0 without a device or an open font.
    int Draw(ProseFont& font, std::string_view utf8, int cellHeight, const TextRect& rect,
             unsigned format, std::uint32_t argb);

  private:
    struct Label {
        std::string key;
        ProsePage page;
        ProseCanvas canvas;
        std::uint64_t used = 0;
    };

    Label* Find(const std::string& key);
    Label* Make(ProseFont& font, const std::string& key, std::string_view utf8, int cellHeight,
                int width, unsigned format);

    RenderDevice* device_ = nullptr;
    std::vector<std::unique_ptr<Label>> labels_;
    std::uint64_t clock_ = 0;
};

}  // namespace render

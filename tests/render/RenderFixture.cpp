#include "RenderFixture.h"

#include <cstdlib>
#include <ostream>
#include <string>

#include "app/Log.h"
#include "render/Sprite.h"

void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

namespace {

// One hidden window for the whole test program, never destroyed: closing the
// last GL window unloads the GL driver, and a driver unloaded before the
// leak check at exit leaves its own caches looking like leaks.
platform::Window* SharedWindow(std::string* why) {
    static platform::Window* shared = nullptr;
    if (shared) return shared;
    if (!platform::Window::InitVideo(true, why)) return nullptr;
    auto* window = new platform::Window;
    if (!window->Create("render test", 0, 0, RenderDevice::kWidth, RenderDevice::kHeight, why)) {
        delete window;
        return nullptr;
    }
    shared = window;
    return shared;
}

}  // namespace

void RenderFixture::SetUp() {
    std::string why;
    window_ = SharedWindow(&why);
    ASSERT_NE(window_, nullptr) << why;
    ASSERT_TRUE(device_.Create(window_, &why)) << why;
    app::gLog.Clear();
    CSprite::SetDepth(0.0f);
    ClearTo(0xFF000000u);
    device_.SetDepthTest(false);
    device_.BeginScene();
}

void RenderFixture::TearDown() {
    device_.Release();
}

void RenderFixture::ClearTo(std::uint32_t argb) {
    ASSERT_TRUE(device_.Clear(argb, 1.0f));
}

void RenderFixture::Capture() {
    device_.EndScene();
    pixels_ = device_.ReadPixelsRgb();
}

Rgb RenderFixture::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * RenderDevice::kWidth + x) * 3;
    if (x < 0 || y < 0 || x >= RenderDevice::kWidth || y >= RenderDevice::kHeight ||
        i + 2 >= pixels_.size()) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is outside the capture";
        return {};
    }
    return Rgb{pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

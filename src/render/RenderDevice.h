#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Window;
}
class QuadBatch;

// The OpenGL device behind the game's drawing. The game draws into a logical
// 800 x 600 framebuffer with a 16-bit depth buffer; presenting scales that
// picture into the window with its aspect kept (black bars around it).
// All drawing goes through the device's quad queue (Quads()); Clear,
// EndScene, Present, ReadPixelsRgb and depth changes keep its order.
class RenderDevice {
  public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    RenderDevice();
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Needs the window's GL context current. False with a reason.
    bool Create(platform::Window* window, std::string* why);
    void Release();
    bool Created() const;

    // Binds the logical framebuffer and sets the fixed states (depth test off).
    void BeginScene();
    // Draws what is queued. A frame (from the first Clear to EndScene) that
    // asks for exactly what the last drawn one asked for is not drawn: the
    // logical picture is already the same (see QuadBatch).
    void EndScene();
    // Whether the last EndScene drew its frame (false: unchanged, dropped).
    bool FrameDrawn() const;
    // Off: every frame is drawn.
    void SetSkipUnchanged(bool on);
    // The next frame is drawn whatever it holds.
    void Invalidate();
    // Clears colour (0xAARRGGBB) and depth after drawing what is queued;
    // false when the device cannot.
    bool Clear(std::uint32_t argb, float depth);
    // Depth test (less or equal, depth writes on) for the quads queued from
    // now on.
    void SetDepthTest(bool enabled);
    bool DepthTest() const;

    // The quad queue every drawing goes through.
    QuadBatch& Quads();
    // Draws what is queued and waits until the GPU has finished.
    void Finish();
    // The device created last and neither released nor destroyed since:
    // GL objects made on another device are no longer usable.
    static RenderDevice* Current();
    // Scales the logical picture into the window and shows it.
    bool Present();

    // Whole-number scaling for sharp pixels instead of the best fit.
    void SetIntegerScaling(bool on);
    // Maps window pixels to logical pixels; false when over the bars.
    bool WindowToLogical(int wx, int wy, int* lx, int* ly) const;
    // The window pixel at the centre of logical pixel (lx, ly).
    void LogicalToWindow(int lx, int ly, int* wx, int* wy) const;
    // The logical picture as RGB rows, top row first.
    std::vector<std::uint8_t> ReadPixelsRgb() const;
    // The picture as Present shows it in the window (scaled, with its bars),
    // as RGB rows of the drawable's pixel size, top row first.
    std::vector<std::uint8_t> ReadWindowRgb(int* width, int* height);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// OpenGL 3.3 core backend of RenderDevice.
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/Window.h"
#include "render/QuadBatch.h"
#include "render/RenderDevice.h"

namespace {
// Set by Create once every object exists, and cleared by Release or the destructor only when it
// still points at that device; Current returns it.
RenderDevice* gCurrentDevice = nullptr;
}

// Holds the fixed-size logical framebuffer that the quad batch draws into, and the window it is
// scaled onto.
struct RenderDevice::Impl {
    platform::Window* window = nullptr;
    GLuint fbo = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    GLuint vao = 0;
    QuadBatch quads;
    bool integerScaling = false;
    // Starts true; EndScene sets it to false when the batch found the frame's record equal to the
    // last one and drew nothing.
    bool frameDrawn = true;

    // Where the logical picture lands in the drawable.
    void Placement(int dw, int dh, int* x, int* y, int* w, int* h) const {
        // Takes the smaller of the two ratios so the whole picture fits, leaving bars on the other
        // axis.
        double scale =
            std::min(static_cast<double>(dw) / kWidth, static_cast<double>(dh) / kHeight);
        // Integer scaling only rounds down, from 2.7 to 2 for example; a ratio below 1 stays
        // fractional so the picture still shrinks to fit.
        if (integerScaling && scale >= 1.0) scale = static_cast<int>(scale);
        // A zero-sized drawable would give scale 0; 1 keeps w and h positive.
        if (scale <= 0) scale = 1;
        *w = static_cast<int>(kWidth * scale);
        *h = static_cast<int>(kHeight * scale);
        *x = (dw - *w) / 2;
        *y = (dh - *h) / 2;
    }

    // Scales the logical picture into the window's back buffer, in the
    // drawable's pixels (the window's pixel size, larger than its size in
    // points on a high-density display), so the picture stays sharp.
    void BlitToWindow(int* dw, int* dh) {
        *dw = 0;
        *dh = 0;
        window->DrawableSize(dw, dh);
        int x, y, w, h;
        Placement(*dw, *dh, &x, &y, &w, &h);
        // Clearing the whole back buffer to black fills the bars around the picture.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, *dw, *dh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Placement measures y from the top, so the target rectangle runs from rows dh - y - h to
        // dh - y in GL's bottom-up rows; nearest filtering keeps each logical pixel a sharp block.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        // GL's rows run bottom-up in both framebuffers, so no flip is needed.
        glBlitFramebuffer(0, 0, kWidth, kHeight, x, *dh - y - h, x + w, *dh - y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Resets both read and draw bindings to the default framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

namespace {

// Reads width x height RGB pixels of the bound read framebuffer, top row first.
std::vector<std::uint8_t> ReadRgbTopDown(int width, int height) {
    // Rows are packed with no padding, so a row is exactly width * 3 bytes.
    const size_t stride = static_cast<size_t>(width) * 3;
    std::vector<std::uint8_t> flipped(stride * static_cast<size_t>(height));
    std::vector<std::uint8_t> rows(flipped.size());
    // Without alignment 1, GL would pad each row to 4 bytes whenever width * 3 is not a multiple
    // of 4, writing past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, flipped.data());
    // glReadPixels returns the bottom row first, so output row y takes read row height - 1 - y;
    // with height 240, row 0 comes from row 239.
    for (int y = 0; y < height; ++y)
        std::copy_n(flipped.data() + static_cast<size_t>(height - 1 - y) * stride, stride,
                    rows.data() + static_cast<size_t>(y) * stride);
    return rows;
}

}  // namespace

RenderDevice::RenderDevice() : impl_(std::make_unique<Impl>()) {}
// GL objects are deleted by Release while the context exists; the destructor
// only stops others from using them.
RenderDevice::~RenderDevice() {
    if (gCurrentDevice == this) gCurrentDevice = nullptr;
}

RenderDevice* RenderDevice::Current() {
    return gCurrentDevice;
}

bool RenderDevice::Create(platform::Window* window, std::string* why) {
    Release();
    // epoxy reports the version as major * 10 + minor, so 33 means 3.3.
    if (epoxy_gl_version() < 33) {
        if (why) *why = "OpenGL 3.3 is not available";
        return false;
    }
    impl_->window = window;
    glGenFramebuffers(1, &impl_->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    glGenTextures(1, &impl_->colour);
    glBindTexture(GL_TEXTURE_2D, impl_->colour);
    // Storage only, with no data; the contents are undefined until the first clear.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl_->colour, 0);
    glGenRenderbuffers(1, &impl_->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, impl_->depth);
    // The depth attachment is what the batch's depth test and the depth value of Clear act on.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, impl_->depth);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Release deletes the partly built objects and zeroes fbo, so Created then reports false.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (why) *why = "the logical framebuffer cannot be created";
        Release();
        return false;
    }
    // A core profile needs a bound vertex array for any draw.
    glGenVertexArrays(1, &impl_->vao);
    // The batch draws into this framebuffer at the logical size.
    if (!impl_->quads.Create(impl_->fbo, kWidth, kHeight, why)) {
        Release();
        return false;
    }
    gCurrentDevice = this;
    return true;
}

void RenderDevice::Release() {
    if (gCurrentDevice == this) gCurrentDevice = nullptr;
    // Release checks and zeroes each name, so repeated calls, including the one at the start of
    // Create, are harmless.
    impl_->quads.Release();
    if (impl_->vao) glDeleteVertexArrays(1, &impl_->vao);
    if (impl_->depth) glDeleteRenderbuffers(1, &impl_->depth);
    if (impl_->colour) glDeleteTextures(1, &impl_->colour);
    if (impl_->fbo) glDeleteFramebuffers(1, &impl_->fbo);
    impl_->vao = impl_->depth = impl_->colour = impl_->fbo = 0;
    impl_->window = nullptr;
}

bool RenderDevice::Created() const {
    return impl_->fbo != 0;
}

void RenderDevice::BeginScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    glViewport(0, 0, kWidth, kHeight);
    glBindVertexArray(impl_->vao);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Depth testing goes through the batch so that its recorded state and the GL state stay in
    // step.
    impl_->quads.SetDepthTest(false);
}

void RenderDevice::EndScene() {
    impl_->frameDrawn = impl_->quads.EndFrame();
    // An unchanged frame issued no GL work, so there is nothing to flush.
    if (impl_->frameDrawn) glFlush();
}

bool RenderDevice::FrameDrawn() const {
    return impl_->frameDrawn;
}

void RenderDevice::SetSkipUnchanged(bool on) {
    impl_->quads.SetSkipUnchanged(on);
}

void RenderDevice::Invalidate() {
    impl_->quads.Invalidate();
}

void RenderDevice::Finish() {
    // Queued quads must be submitted before glFinish can wait for them.
    impl_->quads.Flush();
    if (impl_->fbo) glFinish();
}

QuadBatch& RenderDevice::Quads() {
    return impl_->quads;
}

bool RenderDevice::Clear(std::uint32_t argb, float depth) {
    if (!impl_->fbo) return false;
    return impl_->quads.Clear(argb, depth);
}

void RenderDevice::SetDepthTest(bool enabled) {
    impl_->quads.SetDepthTest(enabled);
}

bool RenderDevice::DepthTest() const {
    return impl_->quads.DepthTest();
}

bool RenderDevice::Present() {
    if (!impl_->fbo || !impl_->window) return false;
    // Ending an open frame through EndFrame lets an unchanged frame be skipped; the blit runs
    // anyway, because the logical framebuffer still holds that picture.
    if (impl_->quads.FrameOpen())
        impl_->quads.EndFrame();
    else
        impl_->quads.Flush();
    int dw = 0, dh = 0;
    impl_->BlitToWindow(&dw, &dh);
    impl_->window->SwapBuffers();
    // glGetError reports any error pending since the last check, not only those from this call.
    return glGetError() == GL_NO_ERROR;
}

void RenderDevice::SetIntegerScaling(bool on) {
    impl_->integerScaling = on;
}

bool RenderDevice::WindowToLogical(int wx, int wy, int* lx, int* ly) const {
    // Without a window the drawable counts as the logical size: scale 1, no offset.
    int dw = kWidth, dh = kHeight;
    if (impl_->window) impl_->window->DrawableSize(&dw, &dh);
    int x, y, w, h;
    impl_->Placement(dw, dh, &x, &y, &w, &h);
    // Floor division matters at scale 2: a point one pixel left of the picture gives -kWidth / w =
    // -0.5, which floors to -1 and lies outside, where truncation would give 0.
    if (w <= 0 || h <= 0) return false;
    // Floor division keeps points left of or above the picture negative.
    auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    *lx = static_cast<int>(floorDiv(static_cast<long long>(wx - x) * kWidth, w));
    *ly = static_cast<int>(floorDiv(static_cast<long long>(wy - y) * kHeight, h));
    return *lx >= 0 && *ly >= 0 && *lx < kWidth && *ly < kHeight;
}

void RenderDevice::LogicalToWindow(int lx, int ly, int* wx, int* wy) const {
    int dw = kWidth, dh = kHeight;
    if (impl_->window) impl_->window->DrawableSize(&dw, &dh);
    int x, y, w, h;
    // Each result lands in the middle of the logical pixel's block: at scale 3, lx = 0 gives (1 *
    // 3) / 2 = 1, the centre of pixels x to x + 2.
    impl_->Placement(dw, dh, &x, &y, &w, &h);
    *wx = x + static_cast<int>((2LL * lx + 1) * w / (2LL * kWidth));
    *wy = y + static_cast<int>((2LL * ly + 1) * h / (2LL * kHeight));
}

std::vector<std::uint8_t> RenderDevice::ReadPixelsRgb() const {
    // With no framebuffer the result is a zero-filled buffer of the full size.
    if (!impl_->fbo) return std::vector<std::uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3);
    // Queued quads are drawn first so that the read sees them.
    impl_->quads.Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
    return ReadRgbTopDown(kWidth, kHeight);
}

std::vector<std::uint8_t> RenderDevice::ReadWindowRgb(int* width, int* height) {
    *width = *height = 0;
    if (!impl_->fbo || !impl_->window) return {};
    impl_->quads.Flush();
    // BlitToWindow draws the picture into the back buffer and reports the drawable size; it is
    // read before any swap.
    impl_->BlitToWindow(width, height);
    if (*width <= 0 || *height <= 0) return {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<std::uint8_t> rows = ReadRgbTopDown(*width, *height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return rows;
}

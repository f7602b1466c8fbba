#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTexture;

// How a quad's colour meets the picture below it (source, destination factors):
// Normal (source alpha, inverse source alpha), Shadow (zero, inverse source
// alpha: darkens by the quad's alpha without adding its colour), Additive
// (source alpha, one).
enum class QuadBlend : std::uint8_t { Normal = 0, Shadow = 1, Additive = 2 };

// One corner of a queued quad. x, y are screen pixels minus 0.5, the sprite
// convention: a quad that covers pixels 0..15 has its corners at -0.5 and
// 15.5. z is the depth 0..1 (1 is the cleared far value), u, v the texture
// coordinate in texture units (0..1 across the texture), argb the corner's
// alpha and colour; the texel is multiplied by it.
struct QuadVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    std::uint32_t argb = 0xFFFFFFFFu;
};

// A picture kept as three single-channel (L8) textures: luma, and the two
// chroma planes at half its texture size, so one texture coordinate reaches
// the matching texel of each.
struct YuvPlanes {
    const CTexture* y = nullptr;
    const CTexture* u = nullptr;
    const CTexture* v = nullptr;
    bool Valid() const { return y && u && v; }
};

// Every quad of the frame goes through this queue. Quads are drawn in exactly
// the order they were added; consecutive quads that share texture, blend and
// depth-test state become one GL draw call (an untextured quad fits any run),
// and a rectangle that continues the previous one exactly (next cell of the
// same texture row, same colour and depth) widens it instead of adding one.
// The queue is flushed whenever the picture is needed (end of scene, clear,
// read-back, present), before a queued texture changes or goes away, and when
// it is full. Code that draws with GL by other means must Flush first.
//
// Unchanged frames: Clear opens a frame and EndFrame closes it. While a frame
// is open everything it asks for (the clear, the queued quads as they go to
// GL, with their colours, texture and that texture's content generation,
// blend and depth state) is written down, and the clear and the quads are
// held back. At EndFrame a
// frame that asked for exactly what the last drawn frame asked for is
// dropped: the logical framebuffer already holds its picture. Anything that
// needs the picture or the GL state before then (Flush, a read-back, a
// texture change under a queued quad, a full queue, a YUV quad) draws the
// held clear and quads at once, and the frame counts as drawn.
class QuadBatch {
  public:
    // Quads held before a forced flush; 16-bit indices reach 4 x this.
    static constexpr int kMaxQuads = 8192;

    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Needs the GL context current. Draws into the given framebuffer of the
    // given size. False with a reason.
    bool Create(unsigned framebuffer, int width, int height, std::string* why);
    void Release();
    bool Created() const { return program_ != 0; }

    // Corners in the order top-left, top-right, bottom-left, bottom-right
    // (two triangles split along the top-right / bottom-left diagonal). A null
    // texture, or one without pixels on this device, draws the corner colours.
    void Add(const QuadVertex (&corners)[4], const CTexture* texture, QuadBlend blend);
    // An untextured axis-aligned rectangle covering pixels x .. x + width - 1
    // and y .. y + height - 1 (whole pixels when the arguments are whole).
    void AddRect(float x, float y, float width, float height, std::uint32_t argb, QuadBlend blend,
                 float z = 0.0f);
    // A quad sampling a Y, U, V picture, converted to RGB (MPEG-1 limited
    // range) and then coloured, blended and depth-tested as Add's quads. It
    // needs its own program: the queue is flushed and the quad drawn at once,
    // so it lands between the quads added before and after it. Planes without
    // pixels on this device draw nothing.
    void AddPlanes(const QuadVertex (&corners)[4], const YuvPlanes& planes, QuadBlend blend);

    // Depth test (less or equal, with depth writes) for the quads added from
    // now on.
    void SetDepthTest(bool enabled);
    bool DepthTest() const { return depthTest_; }

    // Blend of a sprite's blend mode: 0, 1, 2 set it, any other value keeps
    // the one the previous sprite left (normal after Create).
    QuadBlend ResolveSpriteBlend(int mode);

    // Draws everything queued (and the held clear of an open frame).
    void Flush();

    // Clears colour (0xAARRGGBB) and depth of the target after drawing what
    // is queued; opens a frame when none is open. In an open frame whose
    // drawing is still held back, the clear replaces everything held. False
    // on a GL error.
    bool Clear(std::uint32_t argb, float depth);
    // Closes the open frame: true when it was drawn, false when it equalled
    // the last drawn frame and was dropped. Without an open frame, flushes
    // and returns true.
    bool EndFrame();
    bool FrameOpen() const { return frameOpen_; }
    // Off: every frame is drawn (for comparison and for tests).
    void SetSkipUnchanged(bool on);
    // The next frame is drawn whatever it holds (the target was changed by
    // other means, or its picture is needed again).
    void Invalidate() { lastValid_ = false; }
    // Flushes only when a queued quad samples that GL texture.
    void FlushIfUses(unsigned glTexture);

    // GL draw calls issued since Create.
    std::uint64_t DrawCalls() const { return drawCalls_; }
    std::size_t PendingQuads() const { return vertices_.size() / 4; }

  private:
    struct GlVertex {
        float x, y, z, u, v;
        std::uint32_t argb;
        float textured;
    };
    struct Run {
        unsigned texture;          // 0 while only untextured quads are in the run
        std::uint64_t generation;  // the texture's content generation
        QuadBlend blend;
        bool depthTest;
        int firstQuad;
        int quadCount;
    };

    void AddGl(const QuadVertex (&corners)[4], unsigned texture, std::uint64_t generation,
               QuadBlend blend);
    bool TryExtendLast(const QuadVertex (&corners)[4], float textured);
    void ApplyDepthTest(bool enabled);
    // Binds the target, the vertex array and the fixed draw state.
    void BeginDraw(unsigned program);
    // Draws the queued runs.
    void DrawRuns();
    void ClearNow(std::uint32_t argb, float depth);
    // Ends holding back the open frame's drawing: its clear is drawn now.
    void Commit();
    // Writes one step of the open frame down.
    template <typename T>
    void Note(const T& value);
    // Writes the queued runs and vertices down (before they are drawn or
    // compared).
    void NoteRuns();
    void NotePlanes(const QuadVertex (&corners)[4], const unsigned (&names)[3],
                    const std::uint64_t (&generations)[3], QuadBlend blend);

    std::vector<GlVertex> vertices_;
    bool lastPlain_ = false;  // the last queued quad can be widened (TryExtendLast)
    std::vector<Run> runs_;
    unsigned program_ = 0;
    unsigned planesProgram_ = 0;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    unsigned framebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samplerLocation_ = -1;
    int sizeLocation_ = -1;
    int planesSizeLocation_ = -1;
    bool depthTest_ = false;
    QuadBlend spriteBlend_ = QuadBlend::Normal;
    std::uint64_t drawCalls_ = 0;

    // Unchanged-frame state: the open frame's steps, the last drawn frame's.
    bool skipUnchanged_ = true;
    bool frameOpen_ = false;
    bool committed_ = true;
    bool lastValid_ = false;
    bool recordOverflow_ = false;
    std::uint32_t heldClearArgb_ = 0;
    float heldClearDepth_ = 1.0f;
    std::vector<std::uint32_t> record_;
    std::vector<std::uint32_t> lastRecord_;
};

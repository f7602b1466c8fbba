// OpenGL backend of QuadBatch: one vertex buffer per flush, one indexed
// draw call per run of quads that share texture, blend and depth state.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "render/GlShaders.h"
#include "render/QuadBatch.h"
#include "render/Texture.h"

namespace {

void ApplyBlend(QuadBlend blend) {
    switch (blend) {
        case QuadBlend::Normal:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            return;
        case QuadBlend::Shadow:
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
            return;
        case QuadBlend::Additive:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            return;
    }
}

// Two triangles per quad, corners top-left, top-right, bottom-left,
// bottom-right: (0, 1, 2) and (2, 1, 3), as a four-vertex strip splits it.
std::vector<std::uint16_t> QuadIndices() {
    std::vector<std::uint16_t> indices(static_cast<size_t>(QuadBatch::kMaxQuads) * 6);
    for (int q = 0; q < QuadBatch::kMaxQuads; ++q) {
        auto base = static_cast<std::uint16_t>(q * 4);
        std::uint16_t* out = indices.data() + static_cast<size_t>(q) * 6;
        out[0] = base;
        out[1] = static_cast<std::uint16_t>(base + 1);
        out[2] = static_cast<std::uint16_t>(base + 2);
        out[3] = static_cast<std::uint16_t>(base + 2);
        out[4] = static_cast<std::uint16_t>(base + 1);
        out[5] = static_cast<std::uint16_t>(base + 3);
    }
    return indices;
}

// Whether four corners (top-left, top-right, bottom-left, bottom-right) are
// an axis-aligned rectangle with the texture laid straight on it, in one
// colour at one depth: a cell that a following cell can widen.
template <typename Vertex>
bool PlainCell(const Vertex* c) {
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x &&
           c[0].v == c[1].v && c[2].v == c[3].v && c[0].u == c[2].u && c[1].u == c[3].u &&
           c[1].argb == c[0].argb && c[2].argb == c[0].argb && c[3].argb == c[0].argb &&
           c[1].z == c[0].z && c[2].z == c[0].z && c[3].z == c[0].z;
}

// Kinds of step in a frame's record.
constexpr std::uint32_t kStepClear = 1;
constexpr std::uint32_t kStepRuns = 2;
constexpr std::uint32_t kStepPlanes = 3;
// A frame whose record would grow past this (8 MB) is always drawn.
constexpr std::size_t kMaxRecordWords = std::size_t{1} << 21;

}  // namespace

QuadBatch::QuadBatch() = default;
QuadBatch::~QuadBatch() = default;

bool QuadBatch::Create(unsigned framebuffer, int width, int height, std::string* why) {
    Release();
    program_ = glshaders::CreateQuadProgram(why);
    if (!program_) return false;
    samplerLocation_ = glGetUniformLocation(program_, "uTexture");
    sizeLocation_ = glGetUniformLocation(program_, "uTargetSize");
    planesProgram_ = glshaders::CreatePlanesProgram(why);
    if (!planesProgram_) {
        Release();
        return false;
    }
    glUseProgram(planesProgram_);
    glUniform1i(glGetUniformLocation(planesProgram_, "uPlaneY"), 0);
    glUniform1i(glGetUniformLocation(planesProgram_, "uPlaneU"), 1);
    glUniform1i(glGetUniformLocation(planesProgram_, "uPlaneV"), 2);
    glUseProgram(0);
    planesSizeLocation_ = glGetUniformLocation(planesProgram_, "uTargetSize");
    framebuffer_ = framebuffer;
    width_ = width;
    height_ = height;

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    std::vector<std::uint16_t> indices = QuadIndices();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, argb)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, textured)));
    glBindVertexArray(0);

    vertices_.reserve(static_cast<size_t>(kMaxQuads) * 4);
    runs_.clear();
    depthTest_ = false;
    spriteBlend_ = QuadBlend::Normal;
    drawCalls_ = 0;
    if (glGetError() != GL_NO_ERROR) {
        if (why) *why = "the quad buffers cannot be created";
        Release();
        return false;
    }
    return true;
}

void QuadBatch::Release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    if (planesProgram_) glDeleteProgram(planesProgram_);
    vao_ = vbo_ = ibo_ = program_ = planesProgram_ = 0;
    vertices_.clear();
    runs_.clear();
    // A new target holds no picture of any frame.
    frameOpen_ = false;
    committed_ = true;
    lastValid_ = false;
    record_.clear();
    lastRecord_.clear();
}

QuadBlend QuadBatch::ResolveSpriteBlend(int mode) {
    if (mode >= 0 && mode <= 2) spriteBlend_ = static_cast<QuadBlend>(mode);
    return spriteBlend_;
}

template <typename T>
void QuadBatch::Note(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    if (!frameOpen_ || recordOverflow_) return;
    constexpr std::size_t words = sizeof(T) / 4;
    if (record_.size() + words > kMaxRecordWords) {
        recordOverflow_ = true;
        record_.clear();
        return;
    }
    const std::size_t at = record_.size();
    record_.resize(at + words);
    std::memcpy(record_.data() + at, &value, sizeof(T));
}

void QuadBatch::NotePlanes(const QuadVertex (&corners)[4], const unsigned (&names)[3],
                           const std::uint64_t (&generations)[3], QuadBlend blend) {
    Note(kStepPlanes);
    for (int i = 0; i < 3; ++i) {
        Note(static_cast<std::uint32_t>(names[i]));
        Note(generations[i]);
    }
    Note(static_cast<std::uint32_t>(blend));
    Note(static_cast<std::uint32_t>(depthTest_));
    for (const QuadVertex& c : corners) Note(c);
}

// The queue as it goes to GL: the runs (texture with its content generation,
// blend, depth test, which quads) and the vertices. Recording this instead
// of every quad handed in keeps the record small: the cells of a tiled
// layer arrive one by one but are queued as a few widened quads.
void QuadBatch::NoteRuns() {
    if (!frameOpen_ || recordOverflow_ || runs_.empty()) return;
    static_assert(sizeof(GlVertex) % 4 == 0 && std::is_trivially_copyable_v<GlVertex>);
    constexpr std::size_t kRunWords = 7;
    constexpr std::size_t kVertexWords = sizeof(GlVertex) / 4;
    const std::size_t words = 3 + runs_.size() * kRunWords + vertices_.size() * kVertexWords;
    if (record_.size() + words > kMaxRecordWords) {
        recordOverflow_ = true;
        record_.clear();
        return;
    }
    std::size_t at = record_.size();
    record_.resize(at + words);
    std::uint32_t* out = record_.data() + at;
    *out++ = kStepRuns;
    *out++ = static_cast<std::uint32_t>(runs_.size());
    *out++ = static_cast<std::uint32_t>(vertices_.size());
    for (const Run& run : runs_) {
        *out++ = run.texture;
        *out++ = static_cast<std::uint32_t>(run.generation);
        *out++ = static_cast<std::uint32_t>(run.generation >> 32);
        *out++ = static_cast<std::uint32_t>(run.blend);
        *out++ = static_cast<std::uint32_t>(run.depthTest);
        *out++ = static_cast<std::uint32_t>(run.firstQuad);
        *out++ = static_cast<std::uint32_t>(run.quadCount);
    }
    std::memcpy(out, vertices_.data(), vertices_.size() * sizeof(GlVertex));
}

void QuadBatch::Add(const QuadVertex (&corners)[4], const CTexture* texture, QuadBlend blend) {
    const unsigned name = texture ? texture->GlName() : 0;
    AddGl(corners, name, name ? texture->Generation() : 0, blend);
}

void QuadBatch::AddRect(float x, float y, float width, float height, std::uint32_t argb,
                        QuadBlend blend, float z) {
    const float left = x - 0.5f, top = y - 0.5f;
    const QuadVertex corners[4] = {{left, top, z, 0, 0, argb},
                                   {left + width, top, z, 1, 0, argb},
                                   {left, top + height, z, 0, 1, argb},
                                   {left + width, top + height, z, 1, 1, argb}};
    AddGl(corners, 0, 0, blend);
}

void QuadBatch::AddPlanes(const QuadVertex (&corners)[4], const YuvPlanes& planes,
                          QuadBlend blend) {
    if (!Created() || !planes.Valid()) return;
    const unsigned names[3] = {planes.y->GlName(), planes.u->GlName(), planes.v->GlName()};
    if (!names[0] || !names[1] || !names[2]) return;
    const std::uint64_t generations[3] = {planes.y->Generation(), planes.u->Generation(),
                                          planes.v->Generation()};
    // Drawn at once with its own program: the frame's held drawing goes first.
    Flush();
    NotePlanes(corners, names, generations, blend);
    if (!frameOpen_) lastValid_ = false;
    GlVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const QuadVertex& c = corners[i];
        quad[i] = GlVertex{c.x, c.y, c.z, c.u, c.v, c.argb, 1.0f};
    }
    BeginDraw(planesProgram_);
    glUniform2f(planesSizeLocation_, static_cast<float>(width_), static_cast<float>(height_));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof quad), quad, GL_STREAM_DRAW);
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, names[unit]);
    }
    ApplyBlend(blend);
    ApplyDepthTest(depthTest_);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    glBindVertexArray(0);
    glUseProgram(0);
}

void QuadBatch::AddGl(const QuadVertex (&corners)[4], unsigned texture, std::uint64_t generation,
                      QuadBlend blend) {
    if (!Created()) return;
    if (PendingQuads() >= static_cast<size_t>(kMaxQuads)) Flush();
    const int quad = static_cast<int>(PendingQuads());
    Run* run = runs_.empty() ? nullptr : &runs_.back();
    // An untextured quad ignores the run's texture; a textured one may take
    // over a run that so far has only untextured quads. (A texture whose
    // content changes while queued is flushed first, so one run never holds
    // two generations of a texture; the check keeps the record exact anyway.)
    bool joins = run && run->blend == blend && run->depthTest == depthTest_ &&
                 (texture == 0 || run->texture == 0 ||
                  (run->texture == texture && run->generation == generation));
    const float textured = texture != 0 ? 1.0f : 0.0f;
    if (joins && TryExtendLast(corners, textured)) return;
    if (joins) {
        if (texture != 0) {
            run->texture = texture;
            run->generation = generation;
        }
        ++run->quadCount;
    } else {
        runs_.push_back(Run{texture, generation, blend, depthTest_, quad, 1});
    }
    for (const QuadVertex& c : corners)
        vertices_.push_back(GlVertex{c.x, c.y, c.z, c.u, c.v, c.argb, textured});
    lastPlain_ = PlainCell(corners);
}

// Cells of a layer come in rows: a cell that starts where the previous one
// ends, on the same rows of the same texture, with the same colour, depth
// and texels per pixel, gives the same pixels when the previous quad is
// simply made wider. That keeps the triangle count of a tiled picture close
// to that of whole pictures.
bool QuadBatch::TryExtendLast(const QuadVertex (&c)[4], float textured) {
    // The last quad's shape was checked when it went in; widening keeps it.
    if (vertices_.empty() || !lastPlain_ || !PlainCell(c)) return false;
    GlVertex* p = vertices_.data() + vertices_.size() - 4;  // TL, TR, BL, BR
    if (c[0].argb != p[0].argb || c[0].z != p[0].z || p[0].textured != textured) return false;
    const bool continues = p[1].x == c[0].x && p[1].y == c[0].y && p[3].y == c[2].y &&
                           p[1].u == c[0].u && p[1].v == c[0].v && p[3].v == c[2].v;
    const bool sameScale =
        (p[1].x - p[0].x) * (c[1].u - c[0].u) == (c[1].x - c[0].x) * (p[1].u - p[0].u);
    if (!continues || !sameScale || c[1].x <= c[0].x) return false;
    p[1].x = p[3].x = c[1].x;
    p[1].u = p[3].u = c[1].u;
    return true;
}

void QuadBatch::SetDepthTest(bool enabled) {
    depthTest_ = enabled;
    // With nothing queued the GL state follows at once, for drawing that
    // does not go through the queue.
    if (runs_.empty() && Created()) ApplyDepthTest(enabled);
}

void QuadBatch::ApplyDepthTest(bool enabled) {
    if (enabled)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void QuadBatch::FlushIfUses(unsigned glTexture) {
    for (const Run& run : runs_) {
        if (run.texture == glTexture) {
            Flush();
            return;
        }
    }
}

void QuadBatch::BeginDraw(unsigned program) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    glUseProgram(program);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
}

void QuadBatch::Flush() {
    if (!Created()) return;
    if (frameOpen_) {
        Commit();
        NoteRuns();
    } else if (!runs_.empty()) {
        lastValid_ = false;  // drawn outside a frame: the target no longer holds the last frame
    }
    DrawRuns();
}

void QuadBatch::ClearNow(std::uint32_t argb, float depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glDepthMask(GL_TRUE);
    glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(argb & 0xFF) / 255.0f,
                 static_cast<float>((argb >> 24) & 0xFF) / 255.0f);
    glClearDepth(depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void QuadBatch::Commit() {
    if (!frameOpen_ || committed_) return;
    committed_ = true;
    ClearNow(heldClearArgb_, heldClearDepth_);
}

bool QuadBatch::Clear(std::uint32_t argb, float depth) {
    if (!Created()) return false;
    if (!skipUnchanged_) {
        Flush();
        ClearNow(argb, depth);
        return glGetError() == GL_NO_ERROR;
    }
    if (!frameOpen_) {
        frameOpen_ = true;
        committed_ = false;
    }
    if (!committed_) {
        // Nothing of this frame has been drawn yet and the clear covers all
        // of it: it starts over from this clear.
        vertices_.clear();
        runs_.clear();
        record_.clear();
        recordOverflow_ = false;
        heldClearArgb_ = argb;
        heldClearDepth_ = depth;
        Note(kStepClear);
        Note(argb);
        Note(depth);
        return true;
    }
    Flush();
    ClearNow(argb, depth);
    Note(kStepClear);
    Note(argb);
    Note(depth);
    return glGetError() == GL_NO_ERROR;
}

bool QuadBatch::EndFrame() {
    if (!frameOpen_) {
        Flush();
        return true;
    }
    NoteRuns();
    const bool same = !committed_ && lastValid_ && !recordOverflow_ && record_ == lastRecord_;
    if (same) {
        // The target still holds this picture.
        vertices_.clear();
        runs_.clear();
    } else {
        Commit();
        DrawRuns();
        lastValid_ = !recordOverflow_;
        std::swap(record_, lastRecord_);
    }
    record_.clear();
    recordOverflow_ = false;
    frameOpen_ = false;
    committed_ = true;
    return !same;
}

void QuadBatch::SetSkipUnchanged(bool on) {
    if (frameOpen_) EndFrame();
    skipUnchanged_ = on;
    lastValid_ = false;
}

void QuadBatch::DrawRuns() {
    if (runs_.empty() || !Created()) return;
    BeginDraw(program_);
    glUniform1i(samplerLocation_, 0);
    glUniform2f(sizeLocation_, static_cast<float>(width_), static_cast<float>(height_));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(GlVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    for (const Run& run : runs_) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        ApplyBlend(run.blend);
        ApplyDepthTest(run.depthTest);
        const auto offset = static_cast<std::uintptr_t>(run.firstQuad) * 6 * sizeof(std::uint16_t);
        glDrawElements(GL_TRIANGLES, run.quadCount * 6, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(offset));
        ++drawCalls_;
    }
    ApplyDepthTest(depthTest_);
    glBindVertexArray(0);
    glUseProgram(0);
    vertices_.clear();
    runs_.clear();
}

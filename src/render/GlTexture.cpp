// OpenGL backend of CTexture.
#include <epoxy/gl.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Log.h"
#include "platform/MessageBox.h"
#include "platform/Sjis.h"
#include "render/QuadBatch.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace {

// Why a texture could not be made, in the terms the player's message box uses.
enum class CreateFailure {
    OutOfVideoMemory,
    OutOfMemory,
    NotAvailable,
    InvalidData,
    InvalidCall,
    Other
};

// Captions of the creation message box (the text stays empty); Other shows none.
const char* FailureCaption(CreateFailure failure) {
    switch (failure) {
        case CreateFailure::OutOfVideoMemory:
            return "ビデオメモリーが足りない";
        case CreateFailure::OutOfMemory:
            return "メモリ不足";
        case CreateFailure::NotAvailable:
            return "テクスチャーデータではない";
        case CreateFailure::InvalidData:
            return "テクスチャーデータが壊れている";
        case CreateFailure::InvalidCall:
            return "読み込めるフォーマットではない";
        case CreateFailure::Other:
            break;
    }
    return nullptr;
}

CreateFailure FailureOfGlError(GLenum error) {
    switch (error) {
        case GL_OUT_OF_MEMORY:
            return CreateFailure::OutOfVideoMemory;
        case GL_INVALID_ENUM:
            return CreateFailure::NotAvailable;
        case GL_INVALID_VALUE:
            return CreateFailure::InvalidCall;
        default:
            return CreateFailure::Other;
    }
}

void ReportCreateFailure(CreateFailure failure, const std::string& detail) {
    app::gLog.Line(2, "CTexture::Create", 0, detail);
    if (const char* caption = FailureCaption(failure))
        platform::ShowMessageBox("", platform::Sjis(caption), platform::BoxIcon::None);
}

void ClearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// How a format's texels are kept in GL and handed over on upload.
struct GlLayout {
    GLint internalFormat;
    GLenum format;
    GLenum type;
    // The source rows go to GL as they are; otherwise they are widened to
    // BGRA8 first.
    bool direct;
};

// 8-bit and A4R4G4B4 texels are stored as they come: a 4-bit level v samples
// as v / 15, the same value as its widened v * 17 / 255. R5G6B5 and A1R5G5B5
// are widened here instead: GL defines a 5-bit v as v / 31, which rounds a few
// levels one step away from the widened byte (3 gives 25, not 24), and
// drivers differ in whether they convert that way.
GlLayout LayoutOf(int format) {
    switch (format) {
        case kFormatA8R8G8B8:
        case kFormatX8R8G8B8:
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true};
        case kFormatX8B8G8R8:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true};
        case kFormatL8:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, true};
        case kFormatA4R4G4B4:
            // Read as one little-endian short, _REV puts the first component
            // (blue) in bits 0-3 and alpha in bits 12-15: the texel's layout.
            return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true};
        default:
            return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
    }
}

// Widens n bits to 8 by repeating the high bits, so 0 stays 0 and the
// largest value becomes 255.
std::uint8_t Widen(unsigned value, int bits) {
    unsigned v = value << (8 - bits);
    return static_cast<std::uint8_t>(v | (v >> bits));
}

// One little-endian R5G6B5 or A1R5G5B5 texel as blue, green, red, alpha bytes.
void Texel16ToBgra(int format, std::uint16_t t, std::uint8_t* out) {
    if (format == kFormatR5G6B5) {
        out[0] = Widen(t & 0x1F, 5);
        out[1] = Widen((t >> 5) & 0x3F, 6);
        out[2] = Widen(t >> 11, 5);
        out[3] = 255;
        return;
    }
    out[0] = Widen(t & 0x1F, 5);
    out[1] = Widen((t >> 5) & 0x1F, 5);
    out[2] = Widen((t >> 10) & 0x1F, 5);
    out[3] = (t & 0x8000) ? 255 : 0;
}

// Copies width x rows texels of the texture's format into the bound texture
// at (x, y), straight from the source when the layout allows.
void CopyTexels(int format, const void* source, int x, int y, int width, int rows) {
    const GlLayout layout = LayoutOf(format);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (layout.direct) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, rows, layout.format, layout.type, source);
        return;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(rows);
    std::vector<std::uint8_t> staging(count * 4);
    const auto* in = static_cast<const std::uint8_t*>(source);
    for (size_t i = 0; i < count; ++i) {
        auto texel = static_cast<std::uint16_t>(in[2 * i] | (in[2 * i + 1] << 8));
        Texel16ToBgra(format, texel, staging.data() + 4 * i);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, staging.data());
}

// Generations count up across every texture, so a GL name that is reused by
// a new texture never repeats an old generation.
std::uint64_t gTextureGenerations = 0;

// The driver clears a texture itself: GL 4.4 or the clear-texture extension.
bool CanClearTextures() {
    return epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_clear_texture");
}

}  // namespace

CTexture::~CTexture() {
    Release();
}

int CTexture::BytesPerPixelOf(int format) {
    switch (format) {
        case kFormatA8R8G8B8:
        case kFormatX8R8G8B8:
        case kFormatX8B8G8R8:
            return 4;
        case kFormatR5G6B5:
        case kFormatA1R5G5B5:
        case kFormatA4R4G4B4:
            return 2;
        case kFormatL8:
            return 1;
        default:
            return 0;
    }
}

bool CTexture::CanUse() const {
    return name_ != 0 && device_ != nullptr && RenderDevice::Current() == device_;
}

unsigned CTexture::GlName() const {
    return CanUse() ? name_ : 0;
}

bool CTexture::Create(RenderDevice* device, int width, int height, int format) {
    Release();
    if (!device || RenderDevice::Current() != device || !device->Created()) {
        ReportCreateFailure(CreateFailure::Other, "no render device for the texture");
        return false;
    }
    const int bytesPerPixel = BytesPerPixelOf(format);
    if (bytesPerPixel == 0) {
        ReportCreateFailure(CreateFailure::Other,
                            "texture format " + std::to_string(format) + " is not supported");
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        ReportCreateFailure(CreateFailure::InvalidCall, "texture size " + std::to_string(width) +
                                                            " x " + std::to_string(height) +
                                                            " is out of range");
        return false;
    }
    ClearGlErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The fourth byte of an X8 texel is padding: sample alpha as one.
    if (format == kFormatX8R8G8B8 || format == kFormatX8B8G8R8)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // One plane: the value in red, read back as grey wherever it is sampled.
    if (format == kFormatL8) {
        const GLint grey[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, grey);
    }
    // Start from zero texels rather than whatever the driver hands out:
    // cleared by the driver where it can (GL 4.4 or the clear-texture
    // extension), which saves handing it a zero-filled buffer to copy for
    // each of the dozens of textures made at start-up.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GlLayout layout = LayoutOf(format);
    if (CanClearTextures()) {
        glTexImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, width, height, 0, layout.format,
                     layout.type, nullptr);
        glClearTexImage(name, 0, layout.format, layout.type, nullptr);
    } else {
        const std::vector<std::uint8_t> zeros(static_cast<size_t>(width) *
                                              static_cast<size_t>(height) * 4);
        glTexImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, width, height, 0, layout.format,
                     layout.type, zeros.data());
    }
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        ReportCreateFailure(FailureOfGlError(error),
                            "GL refused the texture (error " + std::to_string(error) + ")");
        return false;
    }
    device_ = device;
    name_ = name;
    width_ = width;
    height_ = height;
    format_ = format;
    bytesPerPixel_ = bytesPerPixel;
    valid_ = true;
    generation_ = ++gTextureGenerations;
    return true;
}

void CTexture::Release() {
    if (CanUse()) {
        // Quads already queued with this texture are drawn before it goes.
        device_->Quads().FlushIfUses(name_);
        glDeleteTextures(1, &name_);
    }
    device_ = nullptr;
    name_ = 0;
    width_ = height_ = format_ = bytesPerPixel_ = 0;
    valid_ = false;
    generation_ = 0;
}

int CTexture::Upload(const void* source) {
    return UploadRect(source, 0, 0, width_, height_);
}

int CTexture::UploadRect(const void* source, int x, int y, int width, int rows) {
    if (!valid_ || !CanUse()) return -1;
    if (!source) {
        app::gLog.Line(2, "CTexture::Upload", 0, "no source pixels");
        return -1;
    }
    if (x < 0 || y < 0 || width < 0 || rows < 0 || width > width_ - x || rows > height_ - y) {
        app::gLog.Line(2, "CTexture::Upload", 0,
                       "rectangle " + std::to_string(x) + "," + std::to_string(y) + " " +
                           std::to_string(width) + " x " + std::to_string(rows) +
                           " does not fit the texture");
        return -1;
    }
    if (width == 0 || rows == 0) return 0;
    // Quads queued earlier must still show the old texels.
    device_->Quads().FlushIfUses(name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    CopyTexels(format_, source, x, y, width, rows);
    generation_ = ++gTextureGenerations;
    valid_ = true;
    return 0;
}

#pragma once
#include <cstdint>

class RenderDevice;

// Texture format numbers as the game passes them to CTexture::Create.
inline constexpr int kFormatA8R8G8B8 = 21;  // 4 bytes: B, G, R, A
inline constexpr int kFormatX8R8G8B8 = 22;  // 4 bytes: B, G, R, unused (sampled as alpha 255)
inline constexpr int kFormatX8B8G8R8 = 33;  // 4 bytes: R, G, B, unused (sampled as alpha 255)
inline constexpr int kFormatR5G6B5 = 23;    // 2 bytes, little-endian
inline constexpr int kFormatA1R5G5B5 = 25;  // 2 bytes, little-endian
inline constexpr int kFormatA4R4G4B4 = 26;  // 2 bytes, little-endian
inline constexpr int kFormatL8 = 50;        // 1 byte: one plane of a Y, U, V picture (sampled grey)
inline constexpr int kFormatA8P8 = 40;      // palette formats: refused, see CTexture::Create
inline constexpr int kFormatP8 = 41;

// One GL texture the sprites sample (the game makes them all 256 x 256; the
// movie textures are the video's size rounded up to powers of two): point
// sampling, clamped at the edges. X8B8G8R8 takes RGB rows as they are, where
// BGRA rows cost a conversion of every texel on upload in software GL. L8
// holds one 8-bit plane of a movie picture (GL R8, sampled as grey with alpha
// one). A4R4G4B4 texels are kept 16-bit and
// uploaded as they are; R5G6B5 and A1R5G5B5 are widened to 8 bits per channel
// on upload. A texture lives in its device's GL context; once that device is
// released the texture holds nothing and uploads refuse.
class CTexture {
  public:
    CTexture() = default;
    ~CTexture();
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // Makes a width x height texture of that format, all texels zero, and
    // sets valid. False when the device is missing, the size is out of range,
    // GL refuses (a message box names the cause, as the player saw it), or
    // the format is not one of the table above (palette formats included:
    // GL has no palettes). Every failure leaves a log line.
    bool Create(RenderDevice* device, int width, int height, int format);
    // Deletes the GL texture; harmless when there is none.
    void Release();

    // Copies Height() rows of Width() texels from a packed picture of this
    // format. 0, or -1 when the texture is not valid or source is null.
    int Upload(const void* source);
    // Copies rows x width texels from a packed source (rows width x
    // bytes-per-pixel long) to the rectangle whose top-left texel is (x, y).
    // 0, or -1 when the texture is not valid, source is null or the
    // rectangle does not lie inside the texture (nothing is copied).
    int UploadRect(const void* source, int x, int y, int width, int rows);

    bool Valid() const { return valid_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Format() const { return format_; }
    int BytesPerPixel() const { return bytesPerPixel_; }
    // The GL texture name while the device that made it is alive, else 0.
    unsigned GlName() const;
    // Changes with every creation and upload, and no two textures share a
    // value: equal generations mean equal texels (0 for no texture).
    std::uint64_t Generation() const { return generation_; }

    // Bytes per texel of a format number; 0 for one this engine cannot make.
    static int BytesPerPixelOf(int format);

  private:
    bool CanUse() const;

    RenderDevice* device_ = nullptr;
    unsigned name_ = 0;
    int width_ = 0;
    int height_ = 0;
    int format_ = 0;
    int bytesPerPixel_ = 0;
    bool valid_ = false;
    std::uint64_t generation_ = 0;
};

#pragma once
#include <cstdint>

#include "render/QuadBatch.h"
#include "render/Texture.h"

class RenderDevice;

// The double buffer of a movie's pictures, each kept as its Y, U, V planes
// in three single-channel (L8) textures: luma in the smallest powers of two
// (at least 2) that hold the video, the two chroma planes at half that size,
// so that one texture coordinate reaches the matching texel of all three.
// The planes go to GL as they are; the quad's shader converts them to RGB.
// The main thread uploads each new picture into the buffer at the write
// index and flips the index; the other buffer is the current picture, the
// one drawn.
class CMovieTexture {
  public:
    // Smallest power of two from 2 upward that is not below size.
    static int TextureSizeFor(int size);

    // Makes both buffers for a video of that size and logs the luma texture
    // size. False (with a message box naming the failure) when the device
    // refuses.
    bool SetMediaType(RenderDevice* device, int videoWidth, int videoHeight);
    void Release();

    // One picture as the decoder hands it over (Y plane of the video size,
    // then U and V of half its size rounded up, rows packed, top row first)
    // into the write buffer; then the write index flips. False when there
    // are no textures.
    bool Upload(const std::uint8_t* planes);
    // The picture to draw: the buffer that is not being written; all null
    // before there are textures.
    YuvPlanes Current() const;

    int VideoWidth() const { return videoWidth_; }
    int VideoHeight() const { return videoHeight_; }
    int TextureWidth() const { return textureWidth_; }
    int TextureHeight() const { return textureHeight_; }

  private:
    // planes_[buffer][0] luma, [1] U, [2] V.
    CTexture planes_[2][3];
    bool writeIndex_ = false;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

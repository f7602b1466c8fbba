#pragma once
#include <cstdint>

#include "render/Texture.h"

class RenderDevice;

// The double buffer of a movie's pictures: two textures of the smallest
// powers of two (at least 2) that hold the video, X8B8G8R8 (RGB bytes, which
// GL uploads as they are, where BGRA rows would be converted texel by texel
// in software GL). The main thread
// uploads each new picture into the texture at the write index and flips the
// index; the other texture is the current picture, the one drawn.
class CMovieTexture {
  public:
    // Smallest power of two from 2 upward that is not below size.
    static int TextureSizeFor(int size);

    // Makes both textures for a video of that size and logs their size.
    // False (with a message box naming the failure) when the device refuses.
    bool SetMediaType(RenderDevice* device, int videoWidth, int videoHeight);
    void Release();

    // RGBA rows of the video size, top row first, into the write texture;
    // then the write index flips. False when there are no textures.
    bool Upload(const std::uint8_t* rgba);
    // The picture to draw: the texture that is not being written.
    const CTexture* Current() const;

    int VideoWidth() const { return videoWidth_; }
    int VideoHeight() const { return videoHeight_; }
    int TextureWidth() const { return textureWidth_; }
    int TextureHeight() const { return textureHeight_; }

  private:
    CTexture textures_[2];
    bool writeIndex_ = false;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

/*
 * Keeps a movie's pictures in two sets of three L8 textures sized by TextureSizeFor. SetMediaType
 * builds both sets and must come before Upload. Each Upload writes the set at writeIndex_ and
 * flips the index, so Current reads the set written last.
 */
#include "movie/MovieTexture.h"

#include <cstdio>
#include <string>

#include "app/Log.h"
#include "movie/MovieDecoder.h"
#include "platform/MessageBox.h"

int CMovieTexture::TextureSizeFor(int size) {
    int texture = 2;
    while (texture < size && texture < (1 << 30)) texture *= 2;
    return texture;
}

bool CMovieTexture::SetMediaType(RenderDevice* device, int videoWidth, int videoHeight) {
    // Dropping the old textures first lets a second call resize without keeping the previous set.
    Release();
    videoWidth_ = videoWidth;
    videoHeight_ = videoHeight;
    textureWidth_ = TextureSizeFor(videoWidth);
    textureHeight_ = TextureSizeFor(videoHeight);
    char line[64];
    std::snprintf(line, sizeof line, "movie texture size(%d x %d)", textureWidth_, textureHeight_);
    app::gLog.Line(0, "CMovieTexture::SetMediaType", 0, line);
    for (CTexture(&buffer)[3] : planes_) {
        for (int plane = 0; plane < 3; ++plane) {
            const int divisor = plane == 0 ? 1 : 2;
            if (buffer[plane].Create(device, textureWidth_ / divisor, textureHeight_ / divisor,
                                     kFormatL8))
                continue;
            // The texture's own log line says why; the box is the player's.
            std::snprintf(line, sizeof line, "Could not create the D3DX texture!  hr=0x%x",
                          0x80004005u);
            platform::ShowMessageBox(line, "", platform::BoxIcon::Error);
            // Releasing every plane leaves the player without a half-built set.
            Release();
            return false;
        }
    }
    writeIndex_ = false;
    return true;
}

void CMovieTexture::Release() {
    for (CTexture(&buffer)[3] : planes_)
        for (CTexture& texture : buffer) texture.Release();
    writeIndex_ = false;
}

bool CMovieTexture::Upload(const std::uint8_t* planes) {
    CTexture(&target)[3] = planes_[writeIndex_ ? 1 : 0];
    if (!target[0].Valid() || !planes) return false;
    const int cw = movie::MovieDecoder::ChromaSize(videoWidth_);
    const int ch = movie::MovieDecoder::ChromaSize(videoHeight_);
    // For a 640 x 480 video, U starts 307200 bytes in and V starts at 384000, each plane being 320
    // x 240.
    const std::uint8_t* u = planes + static_cast<std::size_t>(videoWidth_) * videoHeight_;
    const std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    if (target[0].UploadRect(planes, 0, 0, videoWidth_, videoHeight_) != 0 ||
        target[1].UploadRect(u, 0, 0, cw, ch) != 0 || target[2].UploadRect(v, 0, 0, cw, ch) != 0)
        return false;
    // The index flips only after all three planes went up, so a failed upload leaves the previous
    // picture current.
    writeIndex_ = !writeIndex_;
    return true;
}

YuvPlanes CMovieTexture::Current() const {
    const CTexture(&current)[3] = planes_[writeIndex_ ? 0 : 1];
    if (!current[0].Valid()) return {};
    return {&current[0], &current[1], &current[2]};
}

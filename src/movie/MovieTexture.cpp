#include "movie/MovieTexture.h"

#include <cstdio>
#include <string>

#include "app/Log.h"
#include "platform/MessageBox.h"

int CMovieTexture::TextureSizeFor(int size) {
    int texture = 2;
    while (texture < size && texture < (1 << 30)) texture *= 2;
    return texture;
}

bool CMovieTexture::SetMediaType(RenderDevice* device, int videoWidth, int videoHeight) {
    Release();
    videoWidth_ = videoWidth;
    videoHeight_ = videoHeight;
    textureWidth_ = TextureSizeFor(videoWidth);
    textureHeight_ = TextureSizeFor(videoHeight);
    char line[64];
    std::snprintf(line, sizeof line, "movie texture size(%d x %d)", textureWidth_, textureHeight_);
    app::gLog.Line(0, "CMovieTexture::SetMediaType", 0, line);
    for (CTexture& texture : textures_) {
        if (!texture.Create(device, textureWidth_, textureHeight_, kFormatX8B8G8R8)) {
            // The texture's own log line says why; the box is the player's.
            std::snprintf(line, sizeof line, "Could not create the D3DX texture!  hr=0x%x",
                          0x80004005u);
            platform::ShowMessageBox(line, "", platform::BoxIcon::Error);
            Release();
            return false;
        }
    }
    writeIndex_ = false;
    return true;
}

void CMovieTexture::Release() {
    for (CTexture& texture : textures_) texture.Release();
    writeIndex_ = false;
}

bool CMovieTexture::Upload(const std::uint8_t* rgba) {
    CTexture& target = textures_[writeIndex_ ? 1 : 0];
    if (!target.Valid() || !rgba) return false;
    if (target.UploadRect(rgba, 0, 0, videoWidth_, videoHeight_) != 0) return false;
    writeIndex_ = !writeIndex_;
    return true;
}

const CTexture* CMovieTexture::Current() const {
    const CTexture& current = textures_[writeIndex_ ? 0 : 1];
    return current.Valid() ? &current : nullptr;
}

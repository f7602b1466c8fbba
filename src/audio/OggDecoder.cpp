#include "audio/OggDecoder.h"

#include <algorithm>
#include <cstdio>
#include <limits>

// Our own callbacks are used for both sources; the header's static callback
// tables would only be unused variables here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace audio {

namespace {

// Each call into the decoder asks for at most this many bytes, as the stream
// buffers have always been filled.
constexpr int kReadChunk = 4096;
// Damaged pages in a row that give no samples before the stream is given up.
// Every hole skips at least a page, so this only bounds work on a stream that
// is damaged throughout.
constexpr int kMaxHolesInARow = 64;

struct MemorySource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

std::size_t MemoryRead(void* ptr, std::size_t size, std::size_t nmemb, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    if (size == 0 || nmemb == 0) return 0;
    const std::size_t left = m->size - m->pos;
    std::size_t count = nmemb;
    if (count > left / size) count = left / size;
    const std::size_t bytes = count * size;
    if (bytes > 0) {
        const std::uint8_t* from = m->data + m->pos;
        auto* to = static_cast<std::uint8_t*>(ptr);
        for (std::size_t i = 0; i < bytes; ++i) to[i] = from[i];
    }
    m->pos += bytes;
    return count;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(m->pos);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(m->size);
    else if (whence != SEEK_SET)
        return -1;
    if (offset < -base || offset > static_cast<ogg_int64_t>(m->size) - base) return -1;
    m->pos = static_cast<std::size_t>(base + offset);
    return 0;
}

long MemoryTell(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->pos);
}

std::size_t FileRead(void* ptr, std::size_t size, std::size_t nmemb, void* source) {
    return std::fread(ptr, size, nmemb, static_cast<std::FILE*>(source));
}

int FileSeek(void* source, ogg_int64_t offset, int whence) {
    if (offset > std::numeric_limits<long>::max() || offset < std::numeric_limits<long>::min())
        return -1;
    return std::fseek(static_cast<std::FILE*>(source), static_cast<long>(offset), whence);
}

int FileClose(void* source) {
    return std::fclose(static_cast<std::FILE*>(source));
}

long FileTell(void* source) {
    return std::ftell(static_cast<std::FILE*>(source));
}

std::string OpenError(int code) {
    switch (code) {
        case OV_EREAD:
            return "the file could not be read";
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis file";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "damaged Vorbis headers";
        case OV_EFAULT:
            return "the decoder failed while opening";
        default:
            return "could not be opened as Ogg Vorbis (error " + std::to_string(code) + ")";
    }
}

std::string ReadError(long code) {
    switch (code) {
        case OV_EBADLINK:
            return "damaged stream link";
        case OV_EINVAL:
            return "damaged stream headers";
        case OV_EREAD:
            return "the file could not be read";
        case OV_EFAULT:
            return "the decoder failed";
        default:
            return "decoding failed (error " + std::to_string(code) + ")";
    }
}

}  // namespace

struct OggDecoder::Impl {
    OggVorbis_File file{};
    MemorySource memory;
    bool open = false;
    bool ended = false;
    int channels = 0;
    std::int64_t rate = 0;
    int link = 0;  // the logical stream being decoded, of a chained file
    std::string failure;

    // Takes over `source`: closed through the callbacks from here on, also on
    // refusal.
    bool Start(void* source, ov_callbacks callbacks, std::string& reason) {
        const int result = ov_open_callbacks(source, &file, nullptr, 0, callbacks);
        if (result < 0) {
            // The library has already cleared itself and left the source alone.
            if (callbacks.close_func) callbacks.close_func(source);
            reason = OpenError(result);
            return false;
        }
        const vorbis_info* info = ov_info(&file, -1);
        if (!info || info->channels < 1 || info->rate < 1) {
            ov_clear(&file);
            reason = "no channels or no sample rate";
            return false;
        }
        open = true;
        ended = false;
        channels = info->channels;
        rate = info->rate;
        link = 0;
        failure.clear();
        return true;
    }

    void Stop(std::string why) {
        ended = true;
        failure = std::move(why);
    }
};

OggDecoder::OggDecoder() : impl_(std::make_unique<Impl>()) {}

OggDecoder::~OggDecoder() {
    Close();
}

bool OggDecoder::Open(const std::string& path, std::string& reason) {
    Close();
    reason.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        reason = "the file could not be opened";
        return false;
    }
    return impl_->Start(f, ov_callbacks{FileRead, FileSeek, FileClose, FileTell}, reason);
}

bool OggDecoder::Open(std::span<const std::uint8_t> bytes, std::string& reason) {
    Close();
    reason.clear();
    impl_->memory = MemorySource{bytes.data(), bytes.size(), 0};
    return impl_->Start(&impl_->memory, ov_callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell},
                        reason);
}

void OggDecoder::Close() {
    if (!impl_->open) return;
    ov_clear(&impl_->file);
    impl_->open = false;
    impl_->ended = false;
    impl_->channels = 0;
    impl_->rate = 0;
    impl_->failure.clear();
    impl_->memory = {};
}

bool OggDecoder::IsOpen() const {
    return impl_->open;
}

int OggDecoder::Channels() const {
    return impl_->channels;
}

std::int64_t OggDecoder::Rate() const {
    return impl_->rate;
}

std::size_t OggDecoder::FrameBytes() const {
    return 2 * static_cast<std::size_t>(impl_->channels);
}

std::int64_t OggDecoder::TotalFrames() const {
    if (!impl_->open) return -1;
    const ogg_int64_t total = ov_pcm_total(&impl_->file, -1);
    return total < 0 ? -1 : total;
}

std::size_t OggDecoder::Read(std::uint8_t* out, std::size_t size) {
    Impl& d = *impl_;
    if (!d.open || d.ended) return 0;
    const std::size_t frame = FrameBytes();
    size -= size % frame;
    std::size_t given = 0;
    int holes = 0;
    while (given < size) {
        const std::size_t want = std::min<std::size_t>(size - given, kReadChunk);
        int link = d.link;
        // Little-endian, 16-bit, signed.
        const long got = ov_read(&d.file, reinterpret_cast<char*>(out + given),
                                 static_cast<int>(want), 0, 2, 1, &link);
        if (got == OV_HOLE) {
            if (++holes > kMaxHolesInARow) {
                d.Stop("too many damaged pages in a row");
                break;
            }
            continue;
        }
        if (got < 0) {
            d.Stop(ReadError(got));
            break;
        }
        if (got == 0) {
            d.ended = true;
            break;
        }
        if (link != d.link) {
            // A chained file whose next stream has another layout would change
            // the format under the buffer; those samples are not given.
            const vorbis_info* info = ov_info(&d.file, link);
            if (!info || info->channels != d.channels || info->rate != d.rate) {
                d.Stop("a chained stream changes channels or rate");
                break;
            }
            d.link = link;
        }
        if (static_cast<std::size_t>(got) > want || static_cast<std::size_t>(got) % frame != 0) {
            d.Stop("the decoder gave a partial frame");
            break;
        }
        holes = 0;
        given += static_cast<std::size_t>(got);
    }
    return given;
}

bool OggDecoder::Rewind() {
    Impl& d = *impl_;
    // A stream whose decoding failed is not started again: the decoder's
    // state after a failed packet cannot be trusted, and going on from it
    // has been seen to crash inside the library.
    if (!d.open || !d.failure.empty()) return false;
    if (ov_pcm_seek(&d.file, 0) != 0 && ov_raw_seek(&d.file, 0) != 0) {
        d.ended = true;
        return false;
    }
    d.ended = false;
    d.link = 0;
    return true;
}

const std::string& OggDecoder::Failure() const {
    return impl_->failure;
}

}  // namespace audio

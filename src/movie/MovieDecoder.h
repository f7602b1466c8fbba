#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace movie {

// Why opening a movie failed: the step ("open", "stream info", "no video
// stream", "size", "decoder", "audio decoder", "converter"), the library's
// error code (0 when there is none) and a readable detail.
struct OpenFailure {
    std::string step;
    int code = 0;
    std::string detail;
};

// The decoder behind the movie player: an MPEG-1 system stream (MPEG-1 or
// MPEG-2 video, MPEG audio layers I to III) read from a file or from bytes
// in memory. No threads here: the player's decoding thread calls it.
//
// Reading is split so that the caller can bound what it holds: ReadPacket
// demuxes one packet, decoding its audio at once (resampled to 44100 Hz
// 16-bit stereo) and keeping a video packet compressed in a queue;
// NextFrame decodes queued video until a picture comes out and hands it
// over as Y, U, V planes (4:2:0), top row first, at the declared size.
class MovieDecoder {
  public:
    static constexpr int kMaxSize = 4096;  // larger declared sizes are refused
    static constexpr int kAudioRate = 44100;

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // `path` is a path on disk. With withAudio off the audio stream is not
    // decoded. False with the failing step in *why; the decoder is closed.
    bool OpenFile(const std::string& path, bool withAudio, OpenFailure* why);
    // Reads from bytes the caller keeps alive while the decoder is open.
    bool OpenMemory(const std::uint8_t* data, std::size_t size, bool withAudio, OpenFailure* why);
    void Close();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasAudio() const { return audioStream_ >= 0; }
    // Milliseconds of one picture (from the stream's frame rate; 40 when the
    // stream does not say).
    int FrameMs() const { return frameMs_; }
    // One picture: the Y plane (Width() x Height() bytes), then the U and V
    // planes (ChromaSize of each, rows packed).
    std::size_t FrameBytes() const {
        return static_cast<std::size_t>(width_) * height_ +
               2 * static_cast<std::size_t>(ChromaSize(width_)) * ChromaSize(height_);
    }
    // The chroma planes' side for a picture side: half, rounded up.
    static int ChromaSize(int size) { return (size + 1) / 2; }

    // Demuxes one packet; audio samples are appended to *pcm (interleaved
    // stereo). False once the input has ended (or cannot be read on).
    bool ReadPacket(std::vector<std::int16_t>* pcm);
    bool DemuxEnded() const { return demuxEnded_; }
    std::size_t QueuedVideoBytes() const { return queuedBytes_; }

    // Decodes queued video packets until one picture comes out: FrameBytes()
    // bytes of planes into `planes` and its time in ms from the movie's
    // start. False when more packets are needed, or the video has ended.
    bool NextFrame(std::uint8_t* planes, std::int64_t* ptsMs);
    bool VideoEnded() const { return videoEnded_; }
    // Damaged packets and pictures skipped so far.
    int DecodeErrors() const { return decodeErrors_; }

  private:
    struct Impl;
    bool OpenStreams(bool withAudio, OpenFailure* why);
    void DecodeAudio(const void* packet, std::vector<std::int16_t>* pcm);
    bool ConvertFrame(std::uint8_t* planes, std::int64_t* ptsMs);
    bool CopyPlanes(std::uint8_t* planes);
    std::int64_t NextPts();

    std::unique_ptr<Impl> impl_;
    int width_ = 0;
    int height_ = 0;
    int frameMs_ = 40;
    int videoStream_ = -1;
    int audioStream_ = -1;
    bool demuxEnded_ = false;
    bool flushSent_ = false;
    bool videoEnded_ = false;
    std::size_t queuedBytes_ = 0;
    std::int64_t lastPts_ = -1;
    int decodeErrors_ = 0;
};

}  // namespace movie

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace audio {

// Decodes an Ogg Vorbis file into 16-bit little-endian signed PCM, channels
// interleaved: what music and voice streams feed their buffers with. No
// device, no thread: the stream that owns it calls Read to fill a buffer half
// and Rewind to loop. The file is opened from a path or from bytes in memory.
class OggDecoder {
  public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Open a file, closing any earlier one. On refusal (missing file, not Ogg
    // Vorbis, damaged headers) returns false, stays closed and puts the reason
    // (ASCII, no file name) in `reason` for the caller's log line.
    bool Open(const std::string& path, std::string& reason);
    // The same over bytes in memory, which must outlive the decoder's use of
    // them (until Close or the next Open).
    bool Open(std::span<const std::uint8_t> bytes, std::string& reason);
    void Close();

    bool IsOpen() const;
    int Channels() const;            // 0 when closed
    std::int64_t Rate() const;       // samples per second; 0 when closed
    std::size_t FrameBytes() const;  // 2 x channels; 0 when closed
    // Length in frames (one sample of every channel) as the stream's pages
    // give it; -1 when closed or when the stream cannot tell.
    std::int64_t TotalFrames() const;

    // Fills `out` with up to `size` bytes of whole frames and returns how many
    // were given. Returns 0 at the end of the stream, when closed, when `size`
    // holds no whole frame, or once decoding has failed (see Failure). A
    // damaged page in the middle is skipped and decoding goes on after it.
    std::size_t Read(std::uint8_t* out, std::size_t size);
    // Back to the first sample, for looping; clears the end. False when the
    // stream cannot seek there or its decoding has failed (it then stays at
    // its end: reopen the file to try again).
    bool Rewind();

    // Why decoding stopped early; empty while it has not.
    const std::string& Failure() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace audio

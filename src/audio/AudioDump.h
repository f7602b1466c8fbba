#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace audio {

// The mix of a stepped run written as a 16-bit stereo PCM WAV file at the
// device rate: the header is written first with zero sizes and filled in at
// Close, so an unfinished run still leaves a readable file up to its last
// append.
class AudioDump {
  public:
    AudioDump() = default;
    ~AudioDump();
    AudioDump(const AudioDump&) = delete;
    AudioDump& operator=(const AudioDump&) = delete;

    bool Open(const std::string& path, int sampleRate, std::string* why);
    void Append(const std::int16_t* frames, std::size_t frameCount);
    bool Close(std::string* why);

  private:
    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
    int sampleRate_ = 0;
    bool failed_ = false;
};

}  // namespace audio

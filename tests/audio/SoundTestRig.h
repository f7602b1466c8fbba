#pragma once
// A stepped sound device in a scratch game folder, for tests of the sound
// objects: files go under the folder, the mix is pulled with Pump and read
// back from the device's dump.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "audio/SoundDevice.h"

namespace soundtest {

using Samples = std::vector<std::int16_t>;

class StepRig {
  public:
    StepRig();
    ~StepRig();
    SoundDevice& Device() { return device_; }
    // Writes a file under the game folder ('/'-separated relative path).
    void Put(const std::string& relative, const std::string& bytes);
    // Copies a file of tests/data into the game folder.
    void Copy(const std::string& dataFile, const std::string& relative);
    // Pumps `ms` in pieces of `pieceMs`.
    void Pump(std::uint32_t ms, std::uint32_t pieceMs = 16);
    // Everything mixed so far, interleaved stereo; ends the dump.
    Samples Mix();

  private:
    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_;
    SoundDevice device_;
};

// A 16-bit PCM WAV file of the given interleaved samples.
std::string WavBytes(const Samples& samples, int channels, int rate, int bits = 16);
// A file decoded whole by the project's Ogg decoder, interleaved as stored.
Samples DecodeOgg(const std::filesystem::path& path, int* channels = nullptr);
// Mono samples as the mixer plays them: each one on both sides.
Samples Stereo(const Samples& mono);

}  // namespace soundtest

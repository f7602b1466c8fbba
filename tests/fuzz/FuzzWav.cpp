// Feeds arbitrary bytes to the WAV reader of effect sounds and then to the
// effect's whole load from a game file, as "@se_load" and the system sounds
// do: reading, the 16-bit conversion, the bound on the converted size, the
// rate conversion to the device rate and the sound buffer, on a stepped
// sound device; a loaded sound then plays a few milliseconds into the mix.
// Nothing may crash or read past the input; the reader gives whole frames of
// a playable format or a reason, and the load either holds the sound or says
// why not. Seed it with the small test files, e.g.
//   ./fuzz_wav -max_total_time=60 new_corpus tests/data/wav/valid
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzScratch.h"
#include "app/Log.h"
#include "audio/PcmConverter.h"
#include "audio/SoundDevice.h"
#include "audio/StaticSound.h"
#include "audio/WavReader.h"

namespace {

constexpr char kGamePath[] = "SOUND\\SE\\fuzz.wav";
constexpr char kFilePath[] = "SOUND/SE/fuzz.wav";

volatile unsigned gSink;  // keeps the reading loop below from being optimised away

SoundDevice* gDevice = nullptr;
CStaticSound* gSound = nullptr;

// The reader's own promises: a refusal says why and leaves nothing, a sound
// is whole frames of a playable format that the 16-bit conversion keeps.
void CheckReader(const std::uint8_t* data, std::size_t size) {
    audio::WavSound sound;
    std::string reason;
    if (!audio::ReadWav({data, size}, sound, reason)) {
        if (reason.empty() || !sound.samples.empty() || sound.format.channels != 0)
            __builtin_trap();
        return;
    }
    const auto& f = sound.format;
    const bool width = f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
                       f.bitsPerSample == 32;
    if (f.formatTag != 1 || !width || f.channels < 1 || f.channels > 2 ||
        f.samplesPerSec < static_cast<std::uint32_t>(audio::kMinSourceRate) ||
        f.samplesPerSec > static_cast<std::uint32_t>(audio::kMaxSourceRate) ||
        f.blockAlign != f.bitsPerSample / 8 * f.channels ||
        sound.samples.size() % f.blockAlign != 0 || sound.samples.size() > size ||
        (sound.cut && sound.declaredBytes <= sound.samples.size()))
        __builtin_trap();
    // The conversion keeps every sample, two bytes each.
    const std::size_t samples = sound.samples.size() / (f.bitsPerSample / 8);
    audio::ConvertTo16Bit(sound);
    if (f.bitsPerSample != 16 || f.blockAlign != 2 * f.channels ||
        sound.samples.size() != samples * 2)
        __builtin_trap();
    unsigned sum = 0;
    for (std::uint8_t b : sound.samples) sum += b;
    gSink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::KeepPathsFromHere(argc, argv);
    const std::string folder = fuzz::MakeScratchFolder("fuzz_wav");
    if (chdir(folder.c_str()) != 0) std::abort();
    std::filesystem::create_directories("SOUND/SE");
    gDevice = new SoundDevice();
    gDevice->CreateStepped();
    gSound = new CStaticSound();
    gSound->SetDevice(gDevice);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckReader(data, size);

    fuzz::WriteBytes(kFilePath, data, size);
    if (!gSound->Load(kGamePath)) {
        if (gSound->LoadFailure().empty() || !gSound->Name().empty()) __builtin_trap();
    } else {
        if (!gSound->LoadFailure().empty() || !gSound->Play(false)) __builtin_trap();
        gDevice->Pump(20);  // the mixer reads the start of the buffer
        gSound->Unload();
    }
    app::gLog.Clear();  // a cut data chunk is logged; do not let the log grow
    return 0;
}

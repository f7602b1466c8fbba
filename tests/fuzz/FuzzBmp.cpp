// Feeds arbitrary bytes to the thumbnail reader: nothing may crash or read
// past the input, a refused file leaves the canvas empty with a reason, and
// an accepted one holds exactly width x height x 4 bytes that write back to
// a file the reader takes again with the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resource/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CDIB dib;
    std::string why;
    if (!dib.ParseBmp(data, size, &why)) {
        if (!dib.Empty() || why.empty()) __builtin_trap();
        return 0;
    }
    if (dib.ByteSize() != static_cast<std::size_t>(dib.Width()) * dib.Height() * 4)
        __builtin_trap();
    const std::vector<std::uint8_t> file = dib.BmpBytes();
    CDIB again;
    if (!again.ParseBmp(file.data(), file.size(), &why) || again.Width() != dib.Width() ||
        again.Height() != dib.Height() ||
        std::memcmp(again.Bits(), dib.Bits(), dib.ByteSize()) != 0)
        __builtin_trap();
    return 0;
}

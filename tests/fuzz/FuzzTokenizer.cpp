// Tokenizes arbitrary bytes, reads every token to the end and searches for
// labels named by the input's own tokens: nothing may crash, read out of
// bounds or loop for ever.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Log.h"
#include "script/ScriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ScriptReader reader;
    reader.OpenBytes("SCP\\fuzz.scp", bytes);

    // Every ReadToken consumes a token or returns "EOF", so this bound is
    // never the reason the loop ends.
    const long long limit = 2LL * (reader.TokenCount() + 2) + 2;
    long long reads = 0;
    while (reader.ReadToken() != "EOF") {
        if (++reads > limit) __builtin_trap();
    }

    // Labels made of the first few tokens, searched from a few positions.
    const auto& tokens = reader.Tokens();
    const int count = reader.TokenCount();
    for (int i = 0; i < count && i < 4; ++i) {
        std::string label = tokens[static_cast<std::size_t>(i)];
        for (int position : {0, count / 2, count, count + 1, -1}) {
            reader.SetPosition(position);
            int before = reader.GetPosition();
            if (reader.FindLabel(label) != 0 && reader.GetPosition() != before) __builtin_trap();
            reader.ReadToken();
        }
    }
    app::gLog.Clear();  // the log keeps every line; do not let it grow across runs
    return 0;
}

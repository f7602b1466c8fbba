// Runs the interpreter over scripts made from the input: either the raw
// bytes, or a stream of command words, block tokens and junk chosen by the
// bytes. Every call must return (no hang) and nothing may crash or read out
// of bounds, whatever the script holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Adv.h"
#include "app/Log.h"
#include "script/CommandTable.h"

namespace {

// Tokens that steer the interpreter into its less common paths.
const char* const kExtraTokens[] = {
    "{", "}", "},nowait", "}else{", "if(", "){", "(", ")", "$[1]++", "$[2]", "$SYS[40]", "=", "5",
    "-3", "A", "D", "ABC", "*a", "xa", "a:", "\r", "EOF", "@text,1", "@text,200,v", "1,2", "1,2,3",
    "1,2,3,4", "show", "hide", "ver,100", "A,face.png", "\"a b\"", "\\\\x\\", "0", "21",
    "99999999999999", "@LINE", "\n",
    // Variables and conditions: every bank, indexes out of range, negative,
    // too long or not numbers, each operator, and picture conditions.
    "$FAV[5]--", "$SYS[3]++", "$[]++", "$[-1]++", "$[x]", "$[4294967297]", "$[1", "$1]", "$FAV[6]",
    "==", "<", ">", "!=", "#if", "#endif", "cg01", "CG02.png", "nothing"};

std::string TokenFor(std::uint8_t a, std::uint8_t b) {
    const auto commands = script::Commands();
    const std::size_t extras = std::size(kExtraTokens);
    const std::size_t pick =
        (static_cast<std::size_t>(a) << 8 | b) % (commands.size() + extras + 1);
    if (pick < commands.size()) return std::string(commands[pick].word);
    if (pick < commands.size() + extras) return kExtraTokens[pick - commands.size()];
    return std::string(1, static_cast<char>(b));  // a junk byte of its own
}

std::string BuildScript(const std::uint8_t* data, std::size_t size) {
    if (data[0] & 1) return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string script;
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        script += TokenFor(data[i], data[i + 1]);
        script += (data[i] & 0x80) ? "\r\n" : " ";
    }
    return script;
}

}  // namespace

// The commands write data.dat and text.dat into the current folder: keep
// them in a scratch folder of their own.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    char folder[] = "/tmp/fuzz_interpreter_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 8192) return 0;
    auto adv = std::make_unique<CADV>();
    const int owners[] = {6, 8, 9, 2};
    adv->ScriptOwnerMode = owners[data[0] >> 6];
    // A small gallery list with one seen picture, for "#if" and "@bg_load".
    ScriptReader list;
    list.OpenBytes("CONFIG\\CGMODE.TXT", "cg01,cg02\r\ncg03\r\n");
    adv->GalleryLists.LoadCgList(list);
    adv->Gallery.cg[1] = 1;
    adv->Reader.OpenBytes("SCP\\fuzz.scp", BuildScript(data, size));
    for (int call = 0; call < 64; ++call) {
        adv->RunScript();
        // What the story frame does between calls once each wait is over.
        adv->AdvState = 0;
        adv->Wait.active = false;
        adv->Effect.active = false;
        adv->Busy = false;
    }
    app::gLog.Clear();  // the log keeps every line; do not let it grow across runs
    return 0;
}

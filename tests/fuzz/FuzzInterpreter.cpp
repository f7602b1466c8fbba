// Runs the story over scripts made from the input, frame by frame as the
// main loop does: the script runs in the story's input phase, and the update
// phase counts waits, steps the transitions, the screen effects, the text
// states and the choices. The input is
//   [header] [script ...] [one control byte per frame]
// where the script is either the raw bytes or a stream of command words,
// block tokens and junk chosen by byte pairs, and each control byte gives
// the frame's length and the key, button or pointer move the player makes
// in it. Every frame must return (no hang) and nothing may crash or read out
// of bounds, whatever the script holds and whatever the player does.
//
// The game object is made once for the run and put back exactly as it was
// made after each input (PristineObject.h): making its several megabytes anew
// for each input would take most of the time. It has no window, device or
// packages, so every picture, sound and script load fails and is logged; what
// the engine writes (data.dat, text.dat, saves) goes to a scratch folder that
// is emptied after each input.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "FuzzScratch.h"
#include "PristineObject.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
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
    "==", "<", ">", "!=", "#if", "#endif", "cg01", "CG02.png", "nothing",
    // Block ends of the choices with their time limits and targets.
    "},1,*a", "},2147484,*a", "},-5,*a", "},0,b", "a,*a,0", "b,*b,-1,x", "c,sc,99"};

// The frame lengths a control byte picks from: mostly a display's frame,
// sometimes none, a long stall, or the time a wait or transition takes.
constexpr int kFrameMs[] = {16, 16, 33, 1, 0, 100, 250, 1000};

// The keys the story, its controls and its menu read: the decide, cancel
// and arrow keys, the hot keys 1 to 4, Back Space, Tab and Shift.
constexpr int kKeys[] = {platform::key::Return,
                         platform::key::Space,
                         platform::key::Up,
                         platform::key::Down,
                         platform::key::Left,
                         platform::key::Right,
                         platform::key::Escape,
                         0x0E,
                         platform::key::PageUp,
                         platform::key::PageDown,
                         0x02,
                         0x03,
                         0x04,
                         0x05,
                         0x0F,
                         0x2A};

constexpr std::size_t kMinFrames = 2;  // 2 to 9 frames an input
// Inputs past this are left out: two kilobytes of script (about a thousand
// tokens) reach every command, and a larger one only makes every run that
// follows from it slower.
constexpr std::size_t kMaxScript = 2048;

fuzz::PristineObject<CADV>* gGame = nullptr;
std::string gScratch;  // the current folder: what the engine writes lands here
CInput gFuzzInput;

std::string TokenFor(std::uint8_t a, std::uint8_t b) {
    const auto commands = script::Commands();
    const std::size_t extras = std::size(kExtraTokens);
    const std::size_t pick =
        (static_cast<std::size_t>(a) << 8 | b) % (commands.size() + extras + 1);
    if (pick < commands.size()) return std::string(commands[pick].word);
    if (pick < commands.size() + extras) return kExtraTokens[pick - commands.size()];
    return std::string(1, static_cast<char>(b));  // a junk byte of its own
}

std::string BuildScript(bool raw, std::string_view bytes) {
    if (raw) return std::string(bytes);
    std::string script;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<std::uint8_t>(bytes[i]);
        script += TokenFor(a, static_cast<std::uint8_t>(bytes[i + 1]));
        script += (a & 0x80) ? "\r\n" : " ";
    }
    return script;
}

// Sets up the new game object as the engine has it when the story starts,
// on a clock that starts at the same time for every input.
void StartGame(int ownerMode) {
    CADV* adv = gGame->Get();
    gFuzzInput = CInput();
    gFuzzInput.Create();
    adv->Attach(nullptr, nullptr, &gFuzzInput);
    adv->SetReady(true);
    adv->SetWindowActive(true);
    adv->SetPointerOverride(400, 300);
    adv->ScreenMode = 2;
    adv->ScriptOwnerMode = ownerMode;
    // A loop without a turn-ending command yields after this many tokens a
    // frame, not 100 000: the yield is reached as before, and a looping
    // input no longer takes a hundred times as long as any other.
    adv->TurnTokenBudget = 2000;
    platform::UseVirtualClock(1);
    // A small gallery list with one seen picture, for "#if" and "@bg_load".
    ScriptReader list;
    list.OpenBytes("CONFIG\\CGMODE.TXT", "cg01,cg02\r\ncg03\r\n");
    adv->GalleryLists.LoadCgList(list);
    adv->Gallery.cg[1] = 1;
}

// What the player does in one frame, as the window's events would feed it.
// A control byte is: the action in its high four bits, a variant bit, and
// the frame's length in its low three bits.
void PlayerActs(std::uint8_t control) {
    CInput& in = gFuzzInput;
    const int action = control >> 4;
    const int variant = (control >> 3) & 1;
    if (action < 8) {
        const int key = kKeys[action * 2 + variant];
        in.OnKey(key, true);
        in.OnKey(key, false);
    } else if (action < 10) {
        in.OnMouseButton(action - 8, true);
        in.OnMouseButton(action - 8, false);
    } else if (action == 10) {
        in.OnKey(platform::key::LControl, variant != 0);  // the skip key, held or let go
    } else if (action == 11) {
        in.OnWheel(variant != 0 ? 1 : -1);
    } else {
        // The pointer moves, over the choice rows, the message window and
        // the controls as often as anywhere else.
        gGame->Get()->SetPointerOverride((control * 37) % 800, 100 + (control * 53) % 500);
    }
}

// The script has run to its end and nothing waits or moves any more: the
// frames left would all be the same.
bool StoryOver(const CADV& adv) {
    return adv.Reader.GetPosition() >= adv.Reader.TokenCount() && adv.AdvState == 0 && !adv.Busy &&
           !adv.Wait.active && !adv.Effects.cover.active && !adv.Movie.Playing();
}

void RunFrame(std::uint8_t control) {
    PlayerActs(control);
    const int ms = kFrameMs[control & 7];
    for (int i = 0; i < ms; ++i) platform::AdvanceVirtualClock();
    gFuzzInput.PollKeyboard();
    gFuzzInput.PollMouse();
    gGame->Get()->Frame(ms);
}

}  // namespace

// The commands write data.dat and text.dat into the current folder: keep
// them in a scratch folder of their own.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::KeepPathsFromHere(argc, argv);
    gScratch = fuzz::MakeScratchFolder("fuzz_interpreter");
    if (chdir(gScratch.c_str()) != 0) std::abort();
    gGame = new fuzz::PristineObject<CADV>("fuzz_interpreter");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > kMaxScript) return 0;
    const std::uint8_t header = data[0];
    const int owners[] = {6, 8, 9, 2};
    StartGame(owners[header >> 6]);
    CADV* adv = gGame->Get();
    // The last bytes drive the frames, as many as the header asks for and
    // the input holds beside its script.
    const std::size_t frames = kMinFrames + ((header >> 1) & 7);
    const std::size_t controls = std::min(frames, (size - 1) / 2);
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1 - controls);
    adv->Reader.OpenBytes("SCP\\fuzz.scp", BuildScript(header & 1, body));
    // The story's frames, until the story hands over to another screen
    // (the title, a gallery, the save screen...).
    for (std::size_t f = 0; f < frames && adv->ScreenMode == 2 && !StoryOver(*adv); ++f) {
        // Past the input's control bytes the player presses Return each
        // frame, which ends waits for a click and pages.
        RunFrame(f < controls ? data[size - controls + f] : 0);
    }
    // Everything the input allocated is freed within it, so that the leak
    // check finds nothing left over.
    gGame->Reset();
    fuzz::EmptyFolder(gScratch);
    app::gLog.Clear();  // the log keeps every line; do not let it grow across runs
    return 0;
}

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Adv.h"
#include "platform/Clock.h"
#include "scene/LayerTiles.h"
#include "scene/SceneCommands.h"
#include "scene/StoryHelpers.h"
#include "script/ScriptArgs.h"

// The script commands of the character layer. Each reads its argument token
// from the reader; after an argument error the command is skipped, since its
// fields would come from missing or unknown arguments.

namespace {

constexpr char kChrPrefix[] = "CHR\\";
constexpr int kChrHeight = 608;  // picture rows 600..607 are blank
constexpr int kSlideTop = 0;
constexpr int kSlideBottom = 1;
constexpr int kSlideLeft = 2;

// The argument token split at commas, at least count fields; a missing
// comma is an argument error.
struct Args {
    std::string token;
    std::vector<std::string> fields;
};

bool ReadArgs(CADV& adv, std::string_view command, std::size_t count, Args* args) {
    args->token = adv.Reader.ReadToken();
    args->fields = script::SplitAtCommas(args->token);
    if (args->fields.size() >= count) return true;
    scene::LogArgumentError(adv, command, args->token);
    return false;
}

// The slot of the first field ("A", "B", "C"), or -1 after an argument error.
int ReadSlot(CADV& adv, std::string_view command, const Args& args) {
    const int slot = script::SlotIndex(args.fields[0]);
    if (slot < 0) scene::LogArgumentError(adv, command, args.token);
    return slot;
}

// A position index 0..4, or -1 after an argument error.
int ReadPosition(CADV& adv, std::string_view command, const Args& args, std::size_t field) {
    const int position = script::ParseInt(args.fields[field]);
    if (position >= 0 && position < kChrPositions) return position;
    scene::LogArgumentError(adv, command, args.token);
    return -1;
}

// Slide and move time: (distance / speed) x 10 ms in whole steps. A speed of
// 0 or below has no duration: the slot arrives at once.
int SlideDuration(int distance, int speed) {
    if (speed <= 0) return 0;
    return distance / speed * 10;
}

void StartTransition(CADV& adv, bool* kindActive) {
    *kindActive = true;
    adv.Busy = true;
    adv.AdvState = 4;
}

// Fades and turns take their time from the second field; a time below 1
// would divide by zero, so fades take it as 1 ms (ending on the next frame).
int FadeTime(const Args& args) {
    const int time = script::ParseInt(args.fields[1]);
    return time < 1 ? 1 : time;
}

// With the single slot word "B" while the animation runs, the fade covers
// all four animation frame buffers: both channels of slots B and C.
void FadeAnimationFrames(CADV& adv, const Args& args) {
    if (args.fields[0] != "B" || !adv.Scene.anime.active) return;
    for (int s = 1; s < kChrSlots; ++s) {
        for (ChrChannel& channel : adv.Scene.chr[s].channels) scene::SetChannelAlpha(channel, 0);
        adv.Scene.chr[s].visible = true;
    }
}

}  // namespace

void scene::CmdChrLoad(CADV& adv, std::string_view command) {
    const std::string token = adv.Reader.ReadToken();
    std::string word, name;
    const int slot = script::SplitFirstComma(token, &word, &name) ? script::SlotIndex(word) : -1;
    if (slot < 0) {
        scene::LogArgumentError(adv, command, token);
        return;
    }
    const int channel = 1 - adv.Scene.chr[slot].current;
    const std::string where =
        "no(" + std::to_string(slot) + ") channel(" + std::to_string(channel) + ") : " + name;
    if (!adv.SubChrLoadFromPNG(slot, channel, kChrPrefix + name)) {
        scene::LogScript(adv, 2, "@chr_load failed. " + where);
        return;
    }
    char times[64];
    std::snprintf(times, sizeof times, " (DISK %dms/VRAM %dms)",
                  static_cast<int>(adv.LoadTimer[1] - adv.LoadTimer[0]),
                  static_cast<int>(adv.LoadTimer[3] - adv.LoadTimer[2]));
    scene::LogScript(adv, 1, "@chr_load. " + where + times);
    scene::CopySceneName(adv.Scene.chrNames[slot][channel], name);
}

void scene::CmdChrChange(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 2, &args)) return;
    const int s = ReadSlot(adv, command, args);
    if (s < 0) return;
    int time = script::ParseInt(args.fields[1]);
    if (time < 0) {
        scene::LogNumberError(adv, command, args.token);
        time = 0;
    }
    ChrSlot& slot = adv.Scene.chr[s];
    // Times of 0 and 1 (whose half is 0) keep a finite step; the remaining
    // times of 0 still end the change on the next frame.
    slot.change.remaining1 = time;
    slot.change.step1 = 255.0f / static_cast<float>(time < 1 ? 1 : time);
    slot.change.newAlpha = 0;
    slot.change.remaining2 = time / 2;
    slot.change.oldAlpha = 255.0f;
    slot.change.step2 = 255.0f / static_cast<float>(time / 2 < 1 ? 1 : time / 2);
    slot.visible = true;
    scene::SetChannelAlpha(slot.channels[1 - slot.current], 0);
    StartTransition(adv, &adv.Scene.chrChangeActive);
}

void scene::CmdChrSlideIn(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 4, &args)) return;
    const int s = ReadSlot(adv, command, args);
    if (s < 0) return;
    const int from = script::SlideDirection(args.fields[1]);
    if (from < 0) {
        scene::LogArgumentError(adv, command, args.token);
        return;
    }
    const int position = ReadPosition(adv, command, args, 2);
    if (position < 0) return;
    const int speed = script::ParseInt(args.fields[3]);
    ChrSlot& slot = adv.Scene.chr[s];
    const int x = kChrPositionX[position];
    ChrSlot::Slide& slide = slot.slide;
    slide = {};
    slide.endX = x;
    slide.endY = 0;
    slide.startX = x;
    if (from == kSlideTop) slide.startY = kBgHeight;
    if (from == kSlideBottom) slide.startY = -kChrHeight;
    if (from == kSlideLeft) slide.startX = -kChrWidth;
    if (from > kSlideLeft) slide.startX = kBgWidth;
    const int distance = from <= kSlideBottom ? std::abs(slide.startY) : std::abs(x - slide.startX);
    slide.duration = SlideDuration(distance, speed);
    slide.startTime = platform::TimeGetTime();
    slot.position = position;
    slot.current = 1 - slot.current;
    slot.visible = true;
    scene::SetChannelAlpha(slot.channels[slot.current], 255);
    StartTransition(adv, &adv.Scene.chrSlideActive);
}

void scene::CmdChrSlideOut(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 3, &args)) return;
    const int s = ReadSlot(adv, command, args);
    if (s < 0) return;
    const int to = script::SlideDirection(args.fields[1]);
    if (to < 0) {
        scene::LogArgumentError(adv, command, args.token);
        return;
    }
    const int speed = script::ParseInt(args.fields[2]);
    ChrSlot& slot = adv.Scene.chr[s];
    const int x = kChrPositionX[slot.position];
    ChrSlot::Slide& slide = slot.slide;
    slide = {};
    slide.startX = slide.endX = x;
    if (to == kSlideTop) slide.endY = -kChrHeight;
    if (to == kSlideBottom) slide.endY = kChrHeight;
    if (to == kSlideLeft) slide.endX = -kChrWidth;
    if (to > kSlideLeft) slide.endX = kBgWidth;
    const int distance = to <= kSlideBottom ? kChrHeight : std::abs(slide.endX - x);
    slide.duration = SlideDuration(distance, speed);
    slide.startTime = platform::TimeGetTime();
    slide.clearAtEnd = true;
    slot.visible = true;
    scene::SetChannelAlpha(slot.channels[slot.current], 255);
    StartTransition(adv, &adv.Scene.chrSlideActive);
}

void scene::CmdChrMove(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 3, &args)) return;
    const int s = ReadSlot(adv, command, args);
    if (s < 0) return;
    const int position = ReadPosition(adv, command, args, 1);
    if (position < 0) return;
    const int speed = script::ParseInt(args.fields[2]);
    ChrSlot& slot = adv.Scene.chr[s];
    ChrSlot::Slide& slide = slot.slide;
    slide = {};
    slide.startX = kChrPositionX[slot.position];
    slide.endX = kChrPositionX[position];
    slide.duration = SlideDuration(std::abs(slide.endX - slide.startX), speed);
    slide.startTime = adv.FrameClock;
    slot.position = position;
    slot.visible = true;
    scene::SetChannelAlpha(slot.channels[slot.current], 255);
    StartTransition(adv, &adv.Scene.chrSlideActive);
}

void scene::CmdChrSetPos(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 2, &args)) return;
    const int s = ReadSlot(adv, command, args);
    if (s < 0) return;
    const int position = ReadPosition(adv, command, args, 1);
    if (position >= 0) adv.Scene.chr[s].position = position;
}

void scene::CmdChrShow(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 1, &args)) return;
    const int s = ReadSlot(adv, command, args);
    if (s >= 0) adv.Scene.chr[s].visible = true;
}

void scene::CmdChrHide(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 1, &args)) return;
    const int s = ReadSlot(adv, command, args);
    if (s >= 0) adv.Scene.chr[s].visible = false;
}

void scene::CmdChrSwapScreen(CADV& adv, std::string_view command) {
    const std::string token = adv.Reader.ReadToken();
    const int s = script::SlotIndex(token);
    if (s < 0) {
        scene::LogArgumentError(adv, command, token);
        scene::LogSlotRangeError(adv, command, token);
        return;
    }
    adv.Scene.chr[s].current = 1 - adv.Scene.chr[s].current;
}

void scene::CmdChrTurn(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 2, &args)) return;
    const int mask = script::SlotMask(args.fields[0]);
    if (mask == 0) {
        scene::LogArgumentError(adv, command, args.token);
        return;
    }
    const int time = script::ParseInt(args.fields[1]);
    for (int s = 0; s < kChrSlots; ++s) {
        if (!(mask & (1 << s))) continue;
        ChrSlot& slot = adv.Scene.chr[s];
        scene::SetChannelAlpha(slot.channels[1 - slot.current], 255);
        slot.turn = {};
        // A time of 0 leaves the slot idle: it is drawn plainly and keeps its
        // picture (there is no rate to divide by). A negative time runs and
        // ends in its first frame (see the drawing of the turn).
        if (time == 0) continue;
        slot.turn.duration = static_cast<float>(time);
        slot.turn.rate = 1000.0f / static_cast<float>(time);
    }
    StartTransition(adv, &adv.Scene.chrTurnActive);
}

namespace {

// "@chr_fade_in" and "@chr_fade_out": a fade-in first swaps to the back
// channel and starts it transparent; a fade-out keeps the current channel
// fully opaque and lets the rate take it down.
void StartChrFade(CADV& adv, std::string_view command, bool fadeIn) {
    Args args;
    if (!ReadArgs(adv, command, 2, &args)) return;
    const int mask = script::SlotMask(args.fields[0]);
    if (mask == 0) {
        scene::LogArgumentError(adv, command, args.token);
        return;
    }
    const int time = FadeTime(args);
    const float rate = (fadeIn ? 255.0f : -255.0f) / static_cast<float>(time);
    for (int s = 0; s < kChrSlots; ++s) {
        if (!(mask & (1 << s))) continue;
        ChrSlot& slot = adv.Scene.chr[s];
        if (fadeIn) slot.current = 1 - slot.current;
        slot.fade = {0.0f, rate, time, 0};
        slot.visible = true;
        scene::SetChannelAlpha(slot.channels[slot.current], fadeIn ? 0 : 255);
    }
    FadeAnimationFrames(adv, args);
    StartTransition(adv, &adv.Scene.chrFadeActive);
}

}  // namespace

void scene::CmdChrFadeIn(CADV& adv, std::string_view command) {
    StartChrFade(adv, command, true);
}

void scene::CmdChrFadeOut(CADV& adv, std::string_view command) {
    StartChrFade(adv, command, false);
}

void scene::CmdChrShadow(CADV& adv, std::string_view command) {
    Args args;
    if (!ReadArgs(adv, command, 2, &args)) return;
    const int s = ReadSlot(adv, command, args);
    if (s < 0) return;
    if (args.fields[1] == "on") {
        adv.Scene.chr[s].shadow = true;
    } else if (args.fields[1] == "off") {
        adv.Scene.chr[s].shadow = false;
    } else {
        scene::LogArgumentError(adv, command, args.token);
    }
}

void scene::CmdShadow(CADV& adv, std::string_view command) {
    (void)command;
    adv.Reader.ReadToken();  // accepted without effect
}

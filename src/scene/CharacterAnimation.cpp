#include "scene/CharacterAnimation.h"

#include <algorithm>
#include <string>

#include "game/Adv.h"
#include "platform/Clock.h"
#include "platform/Sjis.h"
#include "scene/LayerTiles.h"
#include "scene/SceneCommands.h"
#include "scene/StoryHelpers.h"
#include "script/ScriptArgs.h"

// The character animation: up to four pictures shown in turn at slot B's
// place, each for its own time. Its frame buffers are the two channels of
// slots B and C, loaded with the ordinary character loader; while it runs it
// replaces the drawing of those two slots.

namespace scene {

int NextAnimeStep(const ChrAnime& anime, int step) {
    const int next = (step + 1) % ChrAnime::kSteps;
    return AnimeFrameValid(anime.steps[next].pattern) ? next : 0;
}

void AdvanceAnime(ChrAnime& anime, std::uint32_t frameClock) {
    if (!anime.active || anime.paused) return;
    // The step only ever comes from this file, but the record is plain data:
    // an index outside the table starts the sequence again.
    if (anime.step < 0 || anime.step >= ChrAnime::kSteps) anime.step = 0;
    const auto elapsed = static_cast<std::int32_t>(frameClock - anime.stepStart);
    if (elapsed <= anime.steps[anime.step].wait) return;
    anime.stepStart = frameClock;
    anime.step = NextAnimeStep(anime, anime.step);
}

void StoreAnimeSteps(const ChrAnime& anime, text::AnimeStepsRecord* record) {
    *record = {};
    record->tag = text::AnimeStepsRecord::kTag;
    record->step = anime.step;
    record->paused = anime.paused ? 1 : 0;
    for (int i = 0; i < ChrAnime::kSteps; ++i) {
        const auto s = static_cast<std::size_t>(i);
        record->patterns[s] = anime.steps[i].pattern;
        record->waits[s] = anime.steps[i].wait;
    }
}

void RestoreAnimeSteps(const text::AnimeStepsRecord& record, std::uint32_t now, ChrAnime* anime) {
    if (record.tag != text::AnimeStepsRecord::kTag) return;
    // Any value is safe here: a step outside the table starts again at 0
    // and a pattern outside 0..3 shows no frame.
    anime->step = record.step >= 0 && record.step < ChrAnime::kSteps ? record.step : 0;
    anime->paused = record.paused != 0;
    anime->stepStart = now;
    for (int i = 0; i < ChrAnime::kSteps; ++i) {
        const auto s = static_cast<std::size_t>(i);
        anime->steps[i] = {record.patterns[s], record.waits[s]};
    }
}

}  // namespace scene

namespace {

constexpr char kChrPrefix[] = "CHR\\";
constexpr int kSlotA = 0;
constexpr int kSlotB = 1;
constexpr int kSlotC = 2;

// A fade's alpha as the drawing takes it: truncated, within 0..255.
int TruncatedAlpha(float alpha) {
    return static_cast<int>(std::clamp(alpha, 0.0f, 255.0f));
}

// Draws the frame buffer of the current step with the alpha (0 keeps the
// tiles' present alpha), only while its slot is visible. A current pattern
// outside 0..3 (an end marker standing at the current step, e.g. entry 0 set
// negative) shows no frame: nothing outside slots B and C is ever read.
void DrawAnimeFrame(CADV& adv, int alpha) {
    const ChrAnime& anime = adv.Scene.anime;
    if (anime.step < 0 || anime.step >= ChrAnime::kSteps) return;
    const int pattern = anime.steps[anime.step].pattern;
    if (!scene::AnimeFrameValid(pattern)) return;
    ChrSlot& slot = adv.Scene.chr[scene::AnimeFrameSlot(pattern)];
    scene::DrawChrSlot(adv, slot, scene::AnimeFrameChannel(pattern), alpha);
}

// Without a character fade: slot A and the frame with the alphas the last
// fades left for slots A, B and C.
void DrawAnimeStill(CADV& adv) {
    ChrSlot& a = adv.Scene.chr[kSlotA];
    scene::DrawChrSlot(adv, a, a.current, TruncatedAlpha(a.fade.alpha));
    DrawAnimeFrame(adv, TruncatedAlpha(adv.Scene.chr[kSlotB].fade.alpha));
    DrawAnimeFrame(adv, TruncatedAlpha(adv.Scene.chr[kSlotC].fade.alpha));
}

// One frame of a running slot fade: the elapsed time and the alpha, then the
// remaining time. Returns true when the fade has ended in this frame.
//
// The elapsed and the remaining time move by the same effect time (plain in
// ending mode, as in the plain fade branch), and a skipped fade jumps to its
// end in this frame: elapsed + remaining is always the fade's length, so the
// last alpha is exactly the end value. (Advancing the remaining time by a
// different rule than the elapsed one would end a fade-out half way, still
// visible; setting the elapsed time to the remaining one on a skip would
// show the fade's first alpha in its last frame and leave a skipped
// fade-out opaque.)
bool StepSlotFade(CADV& adv, ChrSlot& slot, int* alpha) {
    ChrSlot::Fade& fade = slot.fade;
    const bool skipped = scene::EffectSkipped(adv);
    const int time = scene::EffectFrameMs(adv);
    fade.elapsed += skipped ? std::max(fade.remaining, 0) : time;
    fade.alpha = static_cast<float>(fade.elapsed) * fade.rate;
    if (fade.rate < 0) fade.alpha += 255.0f;
    if (fade.alpha < 1) fade.alpha = 0;
    *alpha = TruncatedAlpha(fade.alpha);
    fade.remaining = skipped ? -1 : fade.remaining - time;
    return fade.remaining < 0;
}

// A fade-out that has reached alpha 0 or its end hides its slot; slot B
// stands for the whole animation, so C goes with it. A fade-in never hides:
// its first alphas lie below 1 when it is long (over about 4 s at 16 ms a
// frame), and hiding the slot then would keep it hidden for good.
void HideAfterFadeOut(CADV& adv, int s) {
    adv.Scene.chr[s].visible = false;
    if (s == kSlotB) adv.Scene.chr[kSlotC].visible = false;
}

// One slot of the fade branch; true when it is finished or idle.
bool DrawAnimeFadeSlot(CADV& adv, int s) {
    ChrSlot& slot = adv.Scene.chr[s];
    if (slot.fade.rate == 0) {
        // An idle slot A is drawn plainly, as in the plain fade branch. An
        // idle B or C draws nothing: giving the frame its full alpha would
        // cover the fade of the other one.
        if (s == kSlotA) scene::DrawChrSlot(adv, slot, slot.current, 255);
        return true;
    }
    const bool fadeOut = slot.fade.rate < 0;
    int alpha = 0;
    const bool finished = StepSlotFade(adv, slot, &alpha);
    if (fadeOut && alpha == 0) HideAfterFadeOut(adv, s);
    if (s == kSlotA) {
        scene::DrawChrSlot(adv, slot, slot.current, alpha);
    } else {
        DrawAnimeFrame(adv, alpha);
        // All four frame buffers follow, so the next frames of the sequence
        // come up at the same alpha: the animation fades as a whole.
        for (int f = kSlotB; f <= kSlotC; ++f)
            for (ChrChannel& channel : adv.Scene.chr[f].channels)
                scene::SetChannelAlpha(channel, alpha);
    }
    if (!finished) return false;
    if (fadeOut) HideAfterFadeOut(adv, s);
    slot.fade.rate = 0;
    return true;
}

// With a character fade running: slots A, B and C in turn; B and C draw the
// animation's frame with their fade's alpha. When neither B nor C fades
// (a fade of slot A alone), the frame is drawn as without a fade.
void DrawAnimeFade(CADV& adv) {
    SceneState& scene = adv.Scene;
    const bool framesFade = scene.chr[kSlotB].fade.rate != 0 || scene.chr[kSlotC].fade.rate != 0;
    bool allDone = DrawAnimeFadeSlot(adv, kSlotA);
    if (framesFade) {
        allDone = DrawAnimeFadeSlot(adv, kSlotB) && allDone;
        allDone = DrawAnimeFadeSlot(adv, kSlotC) && allDone;
    } else {
        DrawAnimeFrame(adv, TruncatedAlpha(scene.chr[kSlotB].fade.alpha));
        DrawAnimeFrame(adv, TruncatedAlpha(scene.chr[kSlotC].fade.alpha));
    }
    if (allDone) {
        scene.chrFadeActive = false;
        adv.Busy = false;
    }
}

}  // namespace

void CADV::AdvanceAnimation() {
    scene::AdvanceAnime(Scene.anime, FrameClock);
}

void CADV::DrawAnimation() {
    if (Scene.chrFadeActive) {
        DrawAnimeFade(*this);
    } else {
        DrawAnimeStill(*this);
    }
}

void scene::CmdAnimeInit(CADV& adv, std::string_view /*command*/) {
    for (int s = kSlotB; s <= kSlotC; ++s) {
        adv.Scene.chr[s].visible = false;
        for (ChrChannel& channel : adv.Scene.chr[s].channels) scene::SetChannelAlpha(channel, 0);
    }
}

// "@anime_load" number,name: the picture goes into frame buffer N (slot
// N / 2 + 1, channel N % 2).
void scene::CmdAnimeLoad(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    std::string number, name;
    if (!script::SplitFirstComma(argument, &number, &name)) {
        scene::LogArgumentError(adv, command, argument);
        return;
    }
    const int frame = script::ParseInt(number);
    // A number outside 0..3 would name a buffer outside slots B and C: it is
    // an argument error, and nothing is loaded.
    if (!scene::AnimeFrameValid(frame)) {
        scene::LogArgumentError(adv, command, argument);
        return;
    }
    const int slot = scene::AnimeFrameSlot(frame);
    const int channel = scene::AnimeFrameChannel(frame);
    const std::string where = "ANIME_NO(" + std::to_string(frame) + ") [CHR(" +
                              std::to_string(slot) + ") BUFFER(" + std::to_string(channel) +
                              ")] : " + name;
    if (!adv.SubChrLoadFromPNG(slot, channel, kChrPrefix + name)) {
        adv.LogScriptError("@anime_load failed. " + where);
        return;
    }
    adv.LogScriptInfo("@anime_load. " + where);
    scene::CopySceneName(adv.Scene.chrNames[slot][channel], name);
}

// "@anime_set" number,pattern,wait. A token without a comma, a number
// outside 0..31 (outside the table) or a pattern above 3 (a buffer outside
// slots B and C) logs the command's failure line and changes nothing. A
// negative pattern is the end marker and is taken.
void scene::CmdAnimeSet(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    std::string number, rest, pattern, wait;
    const bool hasComma = script::SplitFirstComma(argument, &number, &rest);
    script::SplitFirstComma(rest, &pattern, &wait);
    const int no = script::ParseInt(number);
    const int pat = script::ParseInt(pattern);
    const int ms = script::ParseInt(wait);
    if (!hasComma || no < 0 || no >= ChrAnime::kSteps || pat >= scene::kAnimeFrames) {
        adv.LogScriptError(platform::Sjis("@anim_set failed : [引数エラー] : ") +
                           std::string(command) + " " + argument + " ");
        return;
    }
    adv.Scene.anime.steps[no] = {pat, ms};
    adv.LogScriptInfo("@anime_set : No[" + std::to_string(no) + "]Pat[" + std::to_string(pat) +
                      "]Wait[" + std::to_string(ms) + "]");
}

void scene::CmdAnimeStart(CADV& adv, std::string_view /*command*/) {
    ChrAnime& anime = adv.Scene.anime;
    anime.active = true;
    anime.paused = false;
    anime.step = 0;
    anime.stepStart = platform::TimeGetTime();
    // Every frame is drawn at slot B's place.
    adv.Scene.chr[kSlotC].position = adv.Scene.chr[kSlotB].position;
}

void scene::CmdAnimePause(CADV& adv, std::string_view /*command*/) {
    adv.Scene.anime.paused = true;
}

// Resuming gives the current step its full wait again.
void scene::CmdAnimePlay(CADV& adv, std::string_view /*command*/) {
    if (!adv.Scene.anime.paused) return;
    adv.Scene.anime.stepStart = platform::TimeGetTime();
    adv.Scene.anime.paused = false;
}

void scene::CmdAnimeStop(CADV& adv, std::string_view /*command*/) {
    adv.Scene.anime.active = false;
    adv.Scene.anime.step = 0;
    adv.Scene.chr[kSlotB].visible = false;
    adv.Scene.chr[kSlotC].visible = false;
}

#pragma once
#include <cstdint>

#include "scene/SceneState.h"
#include "script/TextRecords.h"

// The character animation's step table logic, free of the game object so
// that it can be checked on its own. The commands, the advance in the story
// input phase and the drawing are CADV members in CharacterAnimation.cpp.
namespace scene {

inline constexpr int kAnimeFrames = 4;  // both channels of slots B and C

// A pattern names a frame buffer when it lies in 0..3. A negative one marks
// the end of the sequence; anything above 3 would name a buffer outside
// slots B and C and is treated as an end marker as well.
constexpr bool AnimeFrameValid(int pattern) {
    return pattern >= 0 && pattern < kAnimeFrames;
}
// The slot (1 = B, 2 = C) and channel of frame buffer p (valid patterns only).
constexpr int AnimeFrameSlot(int pattern) {
    return pattern / 2 + 1;
}
constexpr int AnimeFrameChannel(int pattern) {
    return pattern % 2;
}

// The step that follows `step`: the next entry, or entry 0 when the next
// entry ends the sequence; after entry 31 the table starts again at 0.
int NextAnimeStep(const ChrAnime& anime, int step);

// Once per frame while active and not paused: when the current step's wait
// has passed by frameClock (the clock of the previous frame), the next step
// begins at frameClock. The comparison is on the wrapping difference of
// the two clocks, so it holds across the wrap of the millisecond clock.
void AdvanceAnime(ChrAnime& anime, std::uint32_t frameClock);

// The step table, the current step and the pause flag into the scene
// record, and back. A record without the steps' tag (one written by another
// engine) leaves the animation's steps as they are. The restored step
// starts its full wait at `now`.
void StoreAnimeSteps(const ChrAnime& anime, text::AnimeStepsRecord* record);
void RestoreAnimeSteps(const text::AnimeStepsRecord& record, std::uint32_t now, ChrAnime* anime);

}  // namespace scene

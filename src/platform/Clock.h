#pragma once
#include <cstdint>

// The engine's millisecond clock: a wrapping unsigned 32-bit count, as every
// timer of the game expects. In deterministic runs a virtual clock stands in:
// it moves only when the main loop starts a frame, by exactly the frame time.
namespace platform {

std::uint32_t TimeGetTime();
void SleepMs(std::uint32_t ms);
void YieldSlice();

// Switch to the virtual clock; every frame then lasts exactly frameMs.
void UseVirtualClock(std::uint32_t frameMs);
bool VirtualClockActive();
// Called once at the start of every frame; advances the virtual clock.
void AdvanceVirtualClock();

}  // namespace platform

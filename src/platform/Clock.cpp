#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {
bool gVirtual = false;
std::uint32_t gVirtualNow = 0;
std::uint32_t gVirtualStep = 0;
const auto gStart = std::chrono::steady_clock::now();
}  // namespace

std::uint32_t TimeGetTime() {
    if (gVirtual) return gVirtualNow;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - gStart)
                  .count();
    return static_cast<std::uint32_t>(ms);
}

void SleepMs(std::uint32_t ms) {
    // Under the virtual clock time only moves with frames, so sleeping would
    // only slow the run down without changing anything the game sees.
    if (gVirtual) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void YieldSlice() {
    std::this_thread::yield();
}

void UseVirtualClock(std::uint32_t frameMs) {
    gVirtual = true;
    gVirtualStep = frameMs;
    // Start away from zero so that "time since 0" never looks special.
    gVirtualNow = 1000;
}

bool VirtualClockActive() {
    return gVirtual;
}

void AdvanceVirtualClock() {
    if (gVirtual) gVirtualNow += gVirtualStep;
}

}  // namespace platform

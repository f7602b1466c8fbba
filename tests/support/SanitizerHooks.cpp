// Built into every test program.
#include <cstdlib>

#include "platform/SanitizerSupport.h"

// Leak-checker suppressions for system libraries only (see the header).
extern "C" const char* __lsan_default_suppressions() {
    return platform::kLeakSuppressions;
}
extern "C" const char* __lsan_default_options() {
    return platform::kLeakOptions;
}

namespace {

// Every test runs headless: offscreen video, no sound card.
struct HeadlessEnvironment {
    HeadlessEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} gHeadless;

}  // namespace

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

// Every test runs headless: offscreen video, no sound card. And in the
// original language whatever the developer's desktop speaks: the engine
// picks a translation from the environment as gettext does, so a test that
// wants one says so with --lang.
struct HeadlessEnvironment {
    HeadlessEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("LANGUAGE");
    }
} gHeadless;

}  // namespace

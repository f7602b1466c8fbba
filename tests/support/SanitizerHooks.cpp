// Built into every test program.
#include <cstdlib>

// Leak-checker suppressions for system libraries the tests cannot fix:
// fontconfig keeps its parsed configuration for the life of the process, and
// the software GL driver keeps per-context data. The engine's sanitizer build
// carries the same list (src/app/main.cpp).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libglapi.so\n"
           "leak:libLLVM\n";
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

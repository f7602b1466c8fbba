// advplay: plays an adventure game from the game folder.
#include "app/Entry.h"

int main(int argc, char** argv) {
    return RunEngine(argc, argv);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Sanitizer builds: leaks inside system libraries that the engine cannot
// fix (fontconfig's parsed configuration, the software GL driver's data).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libglapi.so\n"
           "leak:libLLVM\n";
}
#endif
#endif

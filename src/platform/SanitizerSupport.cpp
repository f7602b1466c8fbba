/*
 * In builds with the address sanitizer, opens the listed GL driver libraries with RTLD_NODELETE so
 * they stay loaded; in other builds PinGraphicsDrivers does nothing.
 */
#include "platform/SanitizerSupport.h"

#include <dlfcn.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADVPLAY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ADVPLAY_ASAN 1
#endif

namespace platform {

void PinGraphicsDrivers() {
#ifdef ADVPLAY_ASAN
    static const char* const kLibraries[] = {
        "libEGL.so.1",
        "libGL.so.1",
        "libEGL_mesa.so.0",
        "libGLX_mesa.so.0",
        "libglapi.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so",
    };
    // A library that fails to load is skipped; the returned handles are not kept.
    for (const char* lib : kLibraries) dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

}  // namespace platform

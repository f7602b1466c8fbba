#pragma once

// Sanitizer builds only: keeps the GL driver libraries loaded until the
// process ends. SDL and the GL loader unload them when video stops, and the
// leak checker cannot attribute what a driver kept once its library is gone,
// so its reports could neither be read nor suppressed. Does nothing in a
// normal build.
namespace platform {
void PinGraphicsDrivers();

// Leak-checker suppressions for system libraries the engine cannot fix:
// fontconfig keeps its parsed configuration for the life of the process, and
// the software GL driver keeps per-context data. The engine's and the test
// programs' __lsan_default_suppressions return this.
inline constexpr const char* kLeakSuppressions =
    "leak:libfontconfig.so\n"
    "leak:libEGL_mesa.so\n"
    "leak:libGLX_mesa.so\n"
    "leak:swrast_dri.so\n"
    "leak:libglapi.so\n"
    "leak:libLLVM\n";
}  // namespace platform

#pragma once

// Sanitizer builds only: keeps the GL driver libraries loaded until the
// process ends. SDL and the GL loader unload them when video stops, and the
// leak checker cannot attribute what a driver kept once its library is gone,
// so its reports could neither be read nor suppressed. Does nothing in a
// normal build.
namespace platform {
void PinGraphicsDrivers();

// Leak-checker suppressions for system libraries the engine cannot fix:
// fontconfig keeps its parsed configuration for the life of the process, the
// software GL driver keeps per-context data, and the Ogg Vorbis file reader
// loses a few KB on some damaged files it refuses (its list of stream serial
// numbers, the stream headers it read; the decoder calls ov_clear on every
// file it opened). Its stripped frames give no function to name, so the
// whole library is named, and the Vorbis library below it too: the leak
// checker's fast stack walk can stop inside that one before it reaches the
// file reader's frames. The graph library advtool map draws with keeps its
// plugins' and fonts' data after its context is freed; under a real X
// display the D-Bus library SDL reaches the session bus through keeps a
// block of about 1 KB for the life of the process. Gettext's PO parser
// (libgettextpo) keeps a few strings of each file it reads after the file is
// freed. The speech service's client library (libspeechd) loses the
// message it formats when it cannot connect; the leak checker's stack of it
// ends in the C library's vasprintf, which nothing of ours calls, so that
// is named. The engine's, the test
// programs', advtool's and the Ogg fuzz target's __lsan_default_suppressions
// return this.
inline constexpr const char* kLeakSuppressions =
    "leak:libfontconfig.so\n"
    "leak:libEGL_mesa.so\n"
    "leak:libGLX_mesa.so\n"
    "leak:swrast_dri.so\n"
    "leak:libglapi.so\n"
    "leak:libLLVM\n"
    "leak:libvorbisfile.so\n"
    "leak:libvorbis.so\n"
    "leak:libgvc.so\n"
    "leak:libcgraph.so\n"
    "leak:libdbus-1.so\n"
    "leak:libgettextpo.so\n"
    "leak:libspeechd.so\n"
    "leak:__vasprintf_internal\n";

// Leak-checker options of the same programs: a run whose only leaks are
// suppressed ones prints nothing at exit. By default the checker lists the
// suppressions it used on stderr, which the tests of advtool's and the
// engine's output would read as the program's own words (whether it lists
// any depends on what the machine's fontconfig caches hold).
inline constexpr const char* kLeakOptions = "print_suppressions=0";
}  // namespace platform

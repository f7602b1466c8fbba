# Every dependency is a Debian package; scripts/debian-packages.txt lists them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# Translated text: shaping and the Unicode line-breaking rules.
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(UNIBREAK REQUIRED IMPORTED_TARGET libunibreak)
# Self-voicing: the desktop's speech service, and espeak-ng when it is
# missing or the run is on the virtual clock.
pkg_check_modules(SPEECHD REQUIRED IMPORTED_TARGET speech-dispatcher)
pkg_check_modules(ESPEAKNG REQUIRED IMPORTED_TARGET espeak-ng)
# Translation files (gettext PO) are read with gettext's own parser, which
# ships no pkg-config file.
find_path(GETTEXTPO_INCLUDE_DIR gettext-po.h REQUIRED)
find_library(GETTEXTPO_LIBRARY gettextpo REQUIRED)
add_library(Gettextpo::gettextpo UNKNOWN IMPORTED)
set_target_properties(Gettextpo::gettextpo PROPERTIES
  IMPORTED_LOCATION ${GETTEXTPO_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${GETTEXTPO_INCLUDE_DIR})
# advtool map lays out and draws the story graph with it.
pkg_check_modules(GRAPHVIZ REQUIRED IMPORTED_TARGET libgvc libcgraph)
find_package(CLI11 CONFIG REQUIRED)
find_package(Threads REQUIRED)
if(ADVPLAY_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ADVPLAY_BENCH)
  find_package(benchmark REQUIRED)
endif()

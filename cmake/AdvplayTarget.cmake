# One place for compiler warnings and sanitizer options; every target of the
# project goes through advplay_target().
function(advplay_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
      -Wunused -Woverloaded-virtual -Wimplicit-fallthrough
      -Wno-missing-field-initializers)
    if(ADVPLAY_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(ADVPLAY_SANITIZE)
      target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
      target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
  endif()
endfunction()

# A static library of one subsystem folder: sources given, include root is src/.
function(advplay_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  advplay_target(${target})
  # In the fuzz build every library carries coverage instrumentation, so the
  # fuzz targets see the edges of the code they drive. fuzzer-no-link adds no
  # libFuzzer main: the test programs linking these libraries still run as
  # usual, getting only the runtime the instrumentation calls into.
  if(ADVPLAY_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${target} INTERFACE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

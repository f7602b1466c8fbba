# Installs the build into PREFIX and checks what arrived there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

include(GNUInstallDirs)
foreach(path
    ${CMAKE_INSTALL_BINDIR}/advplay
    ${CMAKE_INSTALL_BINDIR}/advtool
    ${CMAKE_INSTALL_MANDIR}/man6/advplay.6.gz
    ${CMAKE_INSTALL_MANDIR}/man1/advtool.1.gz
    ${CMAKE_INSTALL_DATADIR}/applications/org.advplay.advplay.desktop
    ${CMAKE_INSTALL_DATADIR}/metainfo/org.advplay.advplay.metainfo.xml
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps/org.advplay.advplay.png
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps/org.advplay.advplay.png
    ${CMAKE_INSTALL_DATADIR}/doc/advplay/copyright
    ${CMAKE_INSTALL_DATADIR}/doc/advplay/changelog.gz
    ${CMAKE_INSTALL_DATADIR}/games/advplay/demo/system.pkd
    ${CMAKE_INSTALL_DATADIR}/games/advplay/demo/translations/en.po)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# Each program says its name and the project's version, and exits 0.
foreach(program advplay advtool)
  execute_process(COMMAND ${PREFIX}/${CMAKE_INSTALL_BINDIR}/${program} --version
                  RESULT_VARIABLE result OUTPUT_VARIABLE out)
  string(STRIP "${out}" out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}")
    message(FATAL_ERROR "${program} --version gave '${out}' (exit ${result})")
  endif()
  execute_process(COMMAND ${PREFIX}/${CMAKE_INSTALL_BINDIR}/${program} --help
                  RESULT_VARIABLE result OUTPUT_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out MATCHES "--version")
    message(FATAL_ERROR "${program} --help does not list --version (exit ${result})")
  endif()
endforeach()

# The desktop entry starts the installed engine.
file(READ ${PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/org.advplay.advplay.desktop desktop)
if(NOT desktop MATCHES "\nExec=advplay" OR NOT desktop MATCHES "\nType=Application")
  message(FATAL_ERROR "the desktop entry does not start advplay")
endif()

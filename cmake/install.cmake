# Installation and the Debian package: both programs to bin/, their manual pages to
# share/man/man1/, the README and the example game directory to the documentation directory.
# `cmake --install <build>` installs; `cpack` in the build directory makes the .deb.
include(GNUInstallDirs)

install(TARGETS zk1score zk2score RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages go out compressed, as man expects them on Debian; uncompressed when there is no gzip.
set(ZK_MAN_PAGES zk1score.1 zk2score.1)
set(ZK_MAN_FILES)
find_program(ZK_GZIP gzip)
foreach(page IN LISTS ZK_MAN_PAGES)
  set(source ${PROJECT_SOURCE_DIR}/man/${page})
  if(ZK_GZIP)
    set(staged ${PROJECT_BINARY_DIR}/man/${page})
    add_custom_command(OUTPUT ${staged}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${staged}
      COMMAND ${ZK_GZIP} -9 -n -f ${staged}
      DEPENDS ${source}
      COMMENT "Compressing manual page ${page}"
      VERBATIM)
    list(APPEND ZK_MAN_FILES ${staged}.gz)
  else()
    list(APPEND ZK_MAN_FILES ${source})
  endif()
endforeach()
if(ZK_GZIP)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  add_custom_target(man_pages ALL DEPENDS ${ZK_MAN_FILES})
endif()
install(FILES ${ZK_MAN_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zkscore)
set(CPACK_PACKAGE_VENDOR "zkscore team")
set(CPACK_PACKAGE_CONTACT "zkscore team <zkscore@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scoreboard bulletins for the game Zarvokland")
# Lines of the package's long description, kept within 80 columns as dpkg shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "zk1score (game version 1.x) and zk2score (version 2.x) read the game's list"
  "of winners, WINNERS.ZKL, and write two bulletins from it: a plain-text"
  "scoreboard and the same scoreboard coloured with ANSI escape sequences."
  "A run takes no arguments and asks nothing; it is meant to be run by a BBS"
  "event or from cron after every game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps needs `file` beside it to find the programs' libraries.
find_program(ZK_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(ZK_FILE file)
if(ZK_DPKG_SHLIBDEPS AND ZK_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.cache/" "/build[^/]*/")

include(CPack)

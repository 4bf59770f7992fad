# Where Mimicbox installs, and the Debian package CPack makes of that installation
# (scripts/package). Included instead of GNUInstallDirs, whose defaults it sets first.

# The engine and the wave library are Mimicbox's own: a private folder under the multiarch
# library folder, which the programs find by their rpath ($ORIGIN/../lib/<triplet>/mimicbox).
# It is off the system's library path, so the package calls no ldconfig (CPack adds the call
# for libraries in lib/ or in a folder directly under it). A plain variable, not a cache entry:
# the layout is not a choice, and older build folders cached lib/mimicbox. The guide goes to the
# package's documentation folder.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/mimicbox")
else()
  set(CMAKE_INSTALL_LIBDIR "lib/mimicbox")
endif()
set(CMAKE_INSTALL_DOCDIR "share/doc/mimicbox" CACHE PATH "Mimicbox's documentation")
include(GNUInstallDirs)

# Who the program is to the system: the reverse-DNS desktop id names the desktop entry, the
# software-centre metadata and the window (client/mb_program.h); the site holds the screenshots.
set(MB_DESKTOP_ID invalid.mimicbox.Mimicbox)
set(MB_HOMEPAGE https://mimicbox.invalid)
set(MB_MAINTAINER "Mimicbox developers <dev@mimicbox.invalid>")

# FILE.gz beside FILE, made at build time as Debian wants it (gzip -9n: the best compression,
# no name or time stamp, so the package is reproducible), installed into DESTINATION.
function(mb_install_gzipped file destination)
  cmake_path(GET file FILENAME name)
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${file}.gz)
  install(FILES ${file}.gz DESTINATION ${destination})
endfunction()

# The package's documentation: the copyright file (machine-readable: the project's licence and
# every third-party piece) and the changelog, in Debian's form, made from CHANGELOG.md.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/changelog debian mimicbox "${MB_MAINTAINER}"
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog COMMAND_ERROR_IS_FATAL ANY)
mb_install_gzipped(${PROJECT_BINARY_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mimicbox)
set(CPACK_PACKAGE_CONTACT ${MB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "speak in the voice of another person")
set(CPACK_PACKAGE_DESCRIPTION [[
Mimicbox speaks what you say in the voice of one target person: your speech
is cut into short frames, and for each the closest stretch of a long
recording of the target voice is found by its spectrum and spliced in.

It comes with a window (mimicbox-window) and a command-line tool (mimicbox),
and translates recordings or speech in real time.]])
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MB_HOMEPAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# Release builds carry no debugging information (no -g), so there is nothing for a -dbgsym
# package: the symbol tables are stripped and nothing more is kept.
set(CPACK_STRIP_FILES ON)
# Dependencies come from the libraries the programs link (dpkg-shlibdeps, which finds the
# private ones by the programs' rpath). Recommended: the font the window is laid out for,
# PulseAudio/PipeWire through ALSA, and the opener of the guide's pages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, libasound2-plugins, xdg-utils")
include(CPack)

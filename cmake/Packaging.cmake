# Where Mimicbox installs, and the Debian package CPack makes of that installation
# (scripts/package). Included instead of GNUInstallDirs, whose defaults it sets first.

# The engine and the wave library are Mimicbox's own: a private folder the programs find by
# their rpath ($ORIGIN/../lib/mimicbox), off the system's library path. The guide goes to the
# package's documentation folder.
set(CMAKE_INSTALL_LIBDIR "lib/mimicbox" CACHE PATH "Mimicbox's private libraries")
set(CMAKE_INSTALL_DOCDIR "share/doc/mimicbox" CACHE PATH "Mimicbox's documentation")
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mimicbox)
set(CPACK_PACKAGE_CONTACT "Mimicbox maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "speak in the voice of another person")
set(CPACK_PACKAGE_DESCRIPTION
  "Mimicbox speaks what you say in the voice of one target person: your speech is cut into short frames, and for each the closest stretch of a long recording of the target voice is found by its spectrum and spliced in. It comes with a window (mimicbox-window) and a command-line tool (mimicbox), and translates recordings or speech in real time.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# Dependencies come from the libraries the programs link (dpkg-shlibdeps, which finds the
# private ones by the programs' rpath). Recommended: the font the window is laid out for,
# PulseAudio/PipeWire through ALSA, and the opener of the guide's pages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, libasound2-plugins, xdg-utils")
include(CPack)

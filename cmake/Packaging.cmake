# Where Mimicbox installs, and the Debian package made from that installation (scripts/package).
# Included before GNUInstallDirs, whose defaults it sets.

# The engine and the wave library are Mimicbox's own: a private folder, found by the programs'
# rpath ($ORIGIN/../lib/mimicbox), never the system's library path. The guide and the data go
# to lower-case folders named after the package.
set(CMAKE_INSTALL_LIBDIR "lib/mimicbox" CACHE PATH "Mimicbox's private libraries")
set(CMAKE_INSTALL_DOCDIR "share/doc/mimicbox" CACHE PATH "Mimicbox's documentation")

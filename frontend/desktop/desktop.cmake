# The window on the desktop, installed: its desktop entry, its icon (the SVG, and PNGs rendered
# from it at the usual sizes), its software-centre metadata and its man page. The entry and the
# metadata are named by the desktop id MB_DESKTOP_ID (cmake/Packaging.cmake).
set(desktop_build_dir ${CMAKE_CURRENT_BINARY_DIR}/desktop)

# The entry names the launcher by its full path, so it is made at install time for the prefix
# then in force.
install(CODE "
  set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/${MB_DESKTOP_ID}.desktop.in\"
                 \"${desktop_build_dir}/install/${MB_DESKTOP_ID}.desktop\" @ONLY)")
install(FILES ${desktop_build_dir}/install/${MB_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon: the SVG, and PNGs rendered from it at build time for desktops that want a bitmap.
set(icon ${CMAKE_CURRENT_SOURCE_DIR}/data/pictures/mimicbox.svg)
install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(MB_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_pngs)
foreach(size IN ITEMS 48 64 128 256)
  set(png ${desktop_build_dir}/icons/${size}/mimicbox.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_build_dir}/icons/${size}
    COMMAND ${MB_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon}
    DEPENDS ${icon} VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(window_icons ALL DEPENDS ${icon_pngs})

# The software-centre metadata, with the release list made from CHANGELOG.md.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/changelog appstream
  OUTPUT_VARIABLE MB_APPSTREAM_RELEASES OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/${MB_DESKTOP_ID}.metainfo.xml.in
               ${desktop_build_dir}/${MB_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${desktop_build_dir}/${MB_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page, also under the program file's own name (a link).
configure_file(${CMAKE_CURRENT_LIST_DIR}/mimicbox-window.1.in ${desktop_build_dir}/mimicbox-window.1
               @ONLY)
mb_install_gzipped(${desktop_build_dir}/mimicbox-window.1 ${CMAKE_INSTALL_MANDIR}/man1)
file(CREATE_LINK mimicbox-window.1.gz "${desktop_build_dir}/Quill!_2.1.gz" SYMBOLIC)
install(FILES "${desktop_build_dir}/Quill!_2.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

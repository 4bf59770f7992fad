# The man page mimicbox(1) and the bash completion, rendered at build time from the same tables
# as --help (manual.cpp) by a small generator, and installed.
add_executable(mimicbox_docs ${CMAKE_CURRENT_LIST_DIR}/generate_docs.cpp ${CMAKE_CURRENT_LIST_DIR}/man_page.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/completion.cpp)
target_link_libraries(mimicbox_docs PRIVATE mb_cli_core)
set(mimicbox_man_page ${CMAKE_CURRENT_BINARY_DIR}/mimicbox.1)
set(mimicbox_completion ${CMAKE_CURRENT_BINARY_DIR}/mimicbox.bash-completion)
add_custom_command(OUTPUT ${mimicbox_man_page} ${mimicbox_completion}
  COMMAND mimicbox_docs ${mimicbox_man_page} ${mimicbox_completion}
  DEPENDS mimicbox_docs
  COMMENT "Rendering the man page and the bash completion of mimicbox")
add_custom_target(mimicbox_doc_files ALL DEPENDS ${mimicbox_man_page} ${mimicbox_completion})
mb_install_gzipped(${mimicbox_man_page} ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${mimicbox_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME mimicbox)

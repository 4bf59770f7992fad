# build-db, info, translate
target_sources(mb_cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/database_commands.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/translate_command.cpp)

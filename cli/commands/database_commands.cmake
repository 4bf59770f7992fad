# build-db, info, translate
target_sources(mimicbox PRIVATE ${CMAKE_CURRENT_LIST_DIR}/database_commands.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/translate_command.cpp)

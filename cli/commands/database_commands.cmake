# build-db, translate, info
target_sources(mimicbox PRIVATE ${CMAKE_CURRENT_LIST_DIR}/database_commands.cpp)

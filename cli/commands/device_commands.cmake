# devices, record, play, realtime
target_sources(mimicbox PRIVATE ${CMAKE_CURRENT_LIST_DIR}/device_commands.cpp)

# devices, record, play, realtime. The device lists and clocks come from the wave layer itself
# (the engine exports neither), so the tool links it beside the engine.
target_sources(mb_cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/device_commands.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/realtime_command.cpp)

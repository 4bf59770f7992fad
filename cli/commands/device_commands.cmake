# devices, record, play, realtime. The device lists come from the wave layer itself (the
# engine exports no lists), so these commands link it beside the engine.
target_sources(mimicbox PRIVATE ${CMAKE_CURRENT_LIST_DIR}/device_commands.cpp)
target_link_libraries(mimicbox PRIVATE mb_wave)

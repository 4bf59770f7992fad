# The high-pass and low-pass filters.
target_sources(mb_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/windowed_sinc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/high_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/low_pass.cpp)

# The high-pass and low-pass filters, with their convolutions built per instruction set.
target_sources(mb_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/windowed_sinc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/split_work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/high_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/low_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_kernel_portable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_kernel_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_kernel_avx512.cpp)

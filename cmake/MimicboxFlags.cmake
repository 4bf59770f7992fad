# Compile flags shared by every target. The engine's results are reproduced bit for bit,
# so floating-point contraction stays off and no fast-math option is ever used.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2")
set(CMAKE_C_FLAGS_RELEASE "-O2")

add_compile_options(-ffp-contract=off -Wall -Wextra)

if(MB_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(MB_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MB_BUILD_FUZZ)
  # Coverage for the fuzzer in every library; the fuzz targets link libFuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT MB_SANITIZER STREQUAL "")
  message(FATAL_ERROR "MB_SANITIZER must be address, thread or empty")
endif()

# Engine code hides everything but the exported C boundary.
function(mb_engine_target target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Shared libraries resolve every symbol of their own at link time. Not under clang's
# sanitizers (the fuzz build): clang leaves the sanitizer runtime to the executable, so an
# instrumented shared library always has undefined sanitizer symbols.
function(mb_link_no_undefined target)
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (MB_BUILD_FUZZ OR NOT MB_SANITIZER STREQUAL "")))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

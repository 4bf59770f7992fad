// Compiles the functions between MB_SIMD_TARGET_BEGIN("features") and MB_SIMD_TARGET_END for
// an instruction set chosen at run time, with g++ and with clang alike.
#pragma once

#define MB_SIMD_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define MB_SIMD_TARGET_BEGIN(features) \
  MB_SIMD_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define MB_SIMD_TARGET_END MB_SIMD_PRAGMA(clang attribute pop)
#else
#define MB_SIMD_TARGET_BEGIN(features) MB_SIMD_PRAGMA(GCC push_options) MB_SIMD_PRAGMA(GCC target(features))
#define MB_SIMD_TARGET_END MB_SIMD_PRAGMA(GCC pop_options)
#endif

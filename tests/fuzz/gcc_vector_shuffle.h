// Force-included into the engine in the fuzz build: clang has no counterpart of GCC's
// two-operand __builtin_shuffle with a mask vector (its __builtin_shufflevector takes constant
// indices), so the frame kernels get a lane-by-lane equivalent with GCC's meaning: lane i
// takes element mask[i] mod 2n of the concatenation of a and b. A statement expression, not a
// function, so it compiles with the vector features of the kernel that uses it.
#pragma once

#if defined(__clang__) && defined(__cplusplus)
#define __builtin_shuffle(a, b, mask)                                                  \
  ({                                                                                   \
    const __typeof__(a) mb_first_ = (a);                                               \
    const __typeof__(a) mb_second_ = (b);                                              \
    const auto mb_mask_ = (mask);                                                      \
    constexpr int mb_lanes_ = sizeof(mb_first_) / sizeof(mb_first_[0]);               \
    __typeof__(a) mb_out_ = mb_first_;                                                 \
    for (int mb_i_ = 0; mb_i_ < mb_lanes_; ++mb_i_) {                                  \
      const int mb_j_ = static_cast<int>(mb_mask_[mb_i_] & (2 * mb_lanes_ - 1));      \
      mb_out_[mb_i_] = mb_j_ < mb_lanes_ ? mb_first_[mb_j_] : mb_second_[mb_j_ - mb_lanes_]; \
    }                                                                                  \
    mb_out_;                                                                           \
  })
#endif

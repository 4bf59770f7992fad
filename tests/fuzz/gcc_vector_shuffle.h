// Force-included into the engine in the fuzz build: clang has no counterpart of GCC's
// two-operand __builtin_shuffle with a mask vector (its __builtin_shufflevector takes constant
// indices), so the frame kernels get a lane-by-lane equivalent with GCC's meaning: lane i
// takes element mask[i] mod 2n of the concatenation of a and b.
#pragma once

#if defined(__clang__) && defined(__cplusplus)
namespace mb::fuzz {
template <typename V, typename M>
inline V ShuffleLanes(V a, V b, M mask) {
  constexpr int n = sizeof(V) / sizeof(a[0]);
  V out = a;
  for (int i = 0; i < n; ++i) {
    const int j = static_cast<int>(mask[i] & (2 * n - 1));
    out[i] = j < n ? a[j] : b[j - n];
  }
  return out;
}
}  // namespace mb::fuzz
#define __builtin_shuffle(a, b, mask) ::mb::fuzz::ShuffleLanes(a, b, mask)
#endif

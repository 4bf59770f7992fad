// The scrambling of the further-projects window's link targets: every UTF-16 code unit
// exclusive-or one constant below 128. Its own inverse, so one function scrambles for storage
// and unscrambles for use; ScrambleLiteral does it at compile time for stored targets.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quill {

inline constexpr char16_t kCryptKey = 0x35;

std::u16string CryptString(std::u16string_view text);

// A scrambled copy of a string literal, made by the compiler (without the terminating zero).
template <size_t N>
constexpr std::array<char16_t, N - 1> ScrambleLiteral(const char16_t (&text)[N]) {
  std::array<char16_t, N - 1> scrambled{};
  for (size_t i = 0; i + 1 < N; ++i) scrambled[i] = static_cast<char16_t>(text[i] ^ kCryptKey);
  return scrambled;
}

}  // namespace quill

/*
 * Converts a NUL-terminated UTF-16 path to UTF-8 one code unit at a time. Each ordinary unit
 * becomes one code point, and each high surrogate followed by a low one becomes one supplementary
 * code point. Any unpaired surrogate stops the conversion with false, leaving utf8 holding what
 * was converted so far.
 */
#include "engine/core/wide_path.h"

#include <cstdint>

namespace mb {

namespace {

// Writes cp as one to four UTF-8 bytes, chosen by its range; the largest value a surrogate pair
// can give is 0x10FFFF, whose lead byte is 0xF4.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool MB_PathToUtf8(const char16_t* path, std::string& utf8) {
  utf8.clear();
  if (path == nullptr) return false;
  for (const char16_t* p = path; *p != 0; ++p) {
    char16_t c = *p;
    if (IsHighSurrogate(c)) {
      // At the end of the string p[1] is the terminating NUL, which is not a low surrogate, so a
      // trailing high surrogate fails without reading past the terminator.
      if (!IsLowSurrogate(p[1])) return false;
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(utf8, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00));
      ++p;
    } else if (IsLowSurrogate(c)) {
      return false;
    } else {
      AppendUtf8(utf8, c);
    }
  }
  return true;
}

}  // namespace mb

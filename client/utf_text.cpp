/*
 * Converts between UTF-8 and UTF-16 in both directions and refuses ill-formed input rather than
 * replacing it. UTF-8 is decoded one code point at a time with checks for truncated, overlong,
 * surrogate and out-of-range sequences, then split into surrogate pairs where needed. UTF-16 pairs
 * are joined and any lone surrogate fails the whole conversion.
 */
#include "client/utf_text.h"

namespace mb::client {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point of the well-formed UTF-8 sequence at `i`, moving `i` past it; nothing for
// an ill-formed one.
std::optional<char32_t> NextCodePoint(std::string_view utf8, size_t& i) {
  const auto lead = static_cast<unsigned char>(utf8[i]);
  // Length from the lead byte: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a continuation
  // byte or 0xF8 and above gives 0.
  const size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
  // The caller keeps i below the size, so the subtraction cannot wrap; a sequence cut off at the
  // end fails here.
  if (length == 0 || length > utf8.size() - i) return std::nullopt;
  // The mask keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and encoded
  // surrogates such as ED A0 80.
  if (code < kSmallest[length] || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code))
    return std::nullopt;
  i += length;
  return code;
}

// Callers pass only scalar values up to 0x10FFFF, so four bytes is the longest case.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string utf16;
  // A UTF-16 result never has more units than the UTF-8 input has bytes.
  utf16.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto code = NextCodePoint(utf8, i);
    if (!code) return std::nullopt;
    if (*code >= 0x10000) {
      // Example: U+1F600 less 0x10000 is 0xF600; its top 10 bits 0x3D give 0xD83D and its low 10
      // bits 0x200 give 0xDE00.
      utf16 += static_cast<char16_t>(0xD800 + ((*code - 0x10000) >> 10));
      utf16 += static_cast<char16_t>(0xDC00 + ((*code - 0x10000) & 0x3FF));
    } else {
      utf16 += static_cast<char16_t>(*code);
    }
  }
  return utf16;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
  std::string utf8;
  utf8.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t code = utf16[i];
    // Only a high surrogate directly followed by a low one forms a pair; the ++i below consumes
    // the low half.
    if (IsHighSurrogate(code) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
      return std::nullopt;
    }
    AppendUtf8(utf8, code);
  }
  return utf8;
}

}  // namespace mb::client

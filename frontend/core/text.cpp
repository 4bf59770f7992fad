/*
 * String helpers that work on string_view: trimming, counting UTF-8 code points by their lead
 * bytes, strict decimal parsing, non-overlapping replacement and greedy word wrapping. WrapLines
 * measures each word with CharacterCount, so a multibyte word counts by code point, not by byte.
 */
#include "frontend/core/text.h"

#include <algorithm>
#include <charconv>

namespace quill {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kWhite);
  // Empty or all-white text gives an empty view here, before find_last_not_of can be used.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kWhite);
  return text.substr(first, last - first + 1);
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  // Continuation bytes have 10 as their top bits. "é" is C3 A9: C3 counts and A9 does not, so the
  // result is 1.
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

std::optional<int32_t> ParseDecimalInt(std::string_view text) {
  text = Trim(text);
  // from_chars takes '-' but not '+'; a '+' before a digit is allowed here as well.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text left after the number fails the end check: "12a" stops at 'a' and gives nothing.
  // "2147483648" fails with result_out_of_range.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  size_t start = 0;
  // An empty `from` ends the loop at once, so the text comes back unchanged. Each search resumes
  // after the last replacement, so "aaa" with "aa"→"b" gives "ba".
  for (size_t hit = text.find(from); !from.empty() && hit != std::string_view::npos;
       hit = text.find(from, start)) {
    result.append(text.substr(start, hit - start)).append(to);
    start = hit + from.size();
  }
  result.append(text.substr(start));
  return result;
}

std::string WrapLines(std::string_view text, size_t width) {
  std::string result;
  size_t lineLength = 0;
  size_t start = 0;
  while (start < text.size()) {
    // When no space follows, npos is clamped to the end. The next start then passes the end, which
    // ends the loop. Two spaces in a row give an empty word, which keeps both spaces.
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    const size_t length = CharacterCount(word);
    // Width 10, "hello big world": "hello" (5), then "big" gives 5+1+3=9, which fits. "world"
    // gives 9+1+5=15, so a break comes first. The first word on a line is never split, even when
    // longer than width.
    if (lineLength > 0 && lineLength + 1 + length > width) {
      result += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      result += ' ';
      ++lineLength;
    }
    result.append(word);
    lineLength += length;
    start = end + 1;
  }
  return result;
}

}  // namespace quill

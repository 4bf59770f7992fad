// Small text rules shared by the settings files, the engine reports and the lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

// Removes surrounding spaces, tabs, line ends, vertical tabs and form feeds.
std::string_view Trim(std::string_view text);

// Characters (Unicode code points) of UTF-8 text: every byte but continuation bytes starts one.
size_t CharacterCount(std::string_view text);

// A decimal integer with optional sign and surrounding white space, fitting 32 bits;
// nothing for anything else (empty text, stray characters, overflow).
std::optional<int32_t> ParseDecimalInt(std::string_view text);

// `text` broken into lines at spaces, each of at most `width` characters where the words allow
// (a longer word keeps its own line); for tool tips, which the toolkit shows as one line.
std::string WrapLines(std::string_view text, size_t width);

// `text` with every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace quill

// The two quality lists of the main window and the rule that reads a quality number
// from an entry: its first three characters, trimmed, as a decimal integer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quill {

inline constexpr std::array<std::string_view, 13> kHighQualityEntries = {
    "1     (Best but slowest)", "2  ", "3  ", "4  ", "5  ", "6  ", "7  ", "8  ", "9  ",
    "10 ", "15 ", "20 ", "25   (Fastest but worst)"};

inline constexpr std::array<std::string_view, 24> kRealTimeEntries = {
    "1     (Best but slowest)", "2  ", "3  ", "4  ", "5  ", "6  ", "7  ", "8  ", "9  ", "10 ",
    "15 ", "20 ", "25 ", "30 ", "35 ", "40 ", "45 ", "50 ", "75 ", "100", "125", "150", "175",
    "200 (Fastest but worst)"};

// Entries selected at start-up: "10 " in the high-quality list, "30 " in the real-time list.
inline constexpr int kHighQualityStartEntry = 9;
inline constexpr int kRealTimeStartEntry = 13;

// The first three characters of an entry without surrounding white space.
std::string QualityKey(std::string_view entry);

// QualityKey read as a decimal integer; 0 when it is not one.
int32_t QualityNumber(std::string_view entry);

}  // namespace quill

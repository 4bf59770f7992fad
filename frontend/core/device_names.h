// The entries of the capture and playback lists: one per device number, in device order,
// names shortened so that a long remark in parentheses does not crowd the list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

// The part before the first "(" (trimmed) when that "(" stands at character position 6 or
// later; otherwise the whole name. Positions count characters, not UTF-8 bytes.
std::string ShortenDeviceName(std::string_view name);

// Entry i is the shortened name of device number i, so entry positions stay device numbers.
std::vector<std::string> DeviceListEntries(int32_t count, const std::function<std::string(int32_t)>& name);

}  // namespace quill

/*
 * Shortens raw device names for the lists, and builds the list entries with one entry per device
 * number.
 */
#include "frontend/core/device_names.h"

#include "frontend/core/text.h"

namespace quill {

std::string ShortenDeviceName(std::string_view name) {
  const size_t paren = name.find('(');
  // For example, "Line In (front)" becomes "Line In", while "Mic (USB)" stays whole because only 4
  // characters come before its "(".
  if (paren == std::string_view::npos || CharacterCount(name.substr(0, paren)) < 6) return std::string(name);
  return std::string(Trim(name.substr(0, paren)));
}

std::vector<std::string> DeviceListEntries(int32_t count, const std::function<std::string(int32_t)>& name) {
  std::vector<std::string> entries;
  for (int32_t device = 0; device < count; ++device) entries.push_back(ShortenDeviceName(name(device)));
  return entries;
}

}  // namespace quill

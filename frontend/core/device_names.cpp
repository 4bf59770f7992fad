#include "frontend/core/device_names.h"

#include "frontend/core/text.h"

namespace quill {

namespace {

// Characters before byte offset `end`: every byte but UTF-8 continuation bytes starts one.
size_t CharactersBefore(std::string_view text, size_t end) {
  size_t count = 0;
  for (size_t i = 0; i < end; ++i) count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return count;
}

}  // namespace

std::string ShortenDeviceName(std::string_view name) {
  const size_t paren = name.find('(');
  if (paren == std::string_view::npos || CharactersBefore(name, paren) < 6) return std::string(name);
  return std::string(Trim(name.substr(0, paren)));
}

std::vector<std::string> DeviceListEntries(int32_t count, const std::function<std::string(int32_t)>& name) {
  std::vector<std::string> entries;
  for (int32_t device = 0; device < count; ++device) entries.push_back(ShortenDeviceName(name(device)));
  return entries;
}

}  // namespace quill

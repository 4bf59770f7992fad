#include "cli/paths.h"

#include <stdlib.h>

#include <cstdlib>
#include <system_error>

namespace mb::cli {

std::string DefaultDatabasePath() {
  std::filesystem::path data;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (data / "Mimicbox" / "Harlow_v2.1.mbtv").string();
}

bool CreateParentFolder(const std::string& path, std::string& error) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code code;
  std::filesystem::create_directories(parent, code);
  if (code) {
    error = "cannot create folder " + parent.string() + ": " + code.message();
    return false;
  }
  return true;
}

ScratchFolder::ScratchFolder() {
  std::error_code code;
  std::string pattern = (std::filesystem::temp_directory_path(code) / "mimicbox-XXXXXX").string();
  if (!code && mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::u16string Utf16Path(const std::string& path) {
  std::u16string wide;
  for (size_t i = 0; i < path.size();) {
    const unsigned char c = path[i];
    uint32_t code = c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0) code = c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < path.size(); ++k) code = (code << 6) | (path[i + k] & 0x3F);
    i += 1 + extra;
    if (code >= 0x10000) {
      code -= 0x10000;
      wide.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      wide.push_back(static_cast<char16_t>(code));
    }
  }
  return wide;
}

}  // namespace mb::cli

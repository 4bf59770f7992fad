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

namespace {

// Length of the well-formed UTF-8 sequence at `i` and its code point; 0 when there is none
// (overlong forms, surrogates, values above U+10FFFF and cut sequences included).
size_t DecodeUtf8(const std::string& text, size_t i, uint32_t& code) {
  const unsigned char lead = text[i];
  const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                        : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = text[i + k];
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return valid ? length : 0;
}

}  // namespace

std::u16string Utf16Path(const std::string& path) {
  std::u16string wide;
  for (size_t i = 0; i < path.size();) {
    uint32_t code = 0;
    const size_t length = DecodeUtf8(path, i, code);
    if (length == 0) {
      // A byte that is not UTF-8 becomes a lone surrogate, which the engine refuses: a name
      // reaches it exactly or not at all, never as another file's name.
      wide.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(path[i])));
      ++i;
      continue;
    }
    i += length;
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

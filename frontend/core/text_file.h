// Reading and writing the small settings text files. Reading accepts any line end and a
// UTF-8 or UTF-16 byte-order mark, and fails for UTF-16 that is not well-formed (it is never
// patched); writing produces UTF-8 without a mark, CR LF line ends, and replaces the file whole
// (client/file_replacement.h: a link's target, keeping its permissions).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quill {

struct TextFile {
  bool ok = false;
  std::vector<std::string> lines;  // UTF-8, without line ends
  std::string error;               // what failed, when !ok
};

TextFile ReadTextLines(const std::string& path);

// The description of the failure, or nothing on success.
std::optional<std::string> WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace quill

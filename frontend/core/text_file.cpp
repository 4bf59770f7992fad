#include "frontend/core/text_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string_view>

#include "client/file_replacement.h"
#include "client/utf_text.h"

namespace quill {

namespace {

// The UTF-16 text after the two-byte mark; an odd byte at the end is half a code unit.
std::optional<std::u16string> Utf16Units(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return units;
}

// The file's text as UTF-8; nothing for UTF-16 that is not well-formed.
std::optional<std::string> DecodeText(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
  const bool littleEndian = bytes.rfind("\xFF\xFE", 0) == 0;
  if (!littleEndian && bytes.rfind("\xFE\xFF", 0) != 0) return bytes;
  const auto units = Utf16Units(std::string_view(bytes).substr(2), !littleEndian);
  return units ? mb::client::Utf16ToUtf8(*units) : std::nullopt;
}

// Lines end at CR LF, LF or CR; a final line without an end still counts.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace

TextFile ReadTextLines(const std::string& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, {}, mb::client::SystemFailure("open", path)};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {false, {}, mb::client::SystemFailure("read", path)};
  const auto text = DecodeText(bytes);
  if (!text) return {false, {}, "could not read '" + path + "': not valid UTF-16 text"};
  return {true, SplitLines(*text), {}};
}

std::optional<std::string> WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  mb::client::FileReplacement file(path);
  if (!file.ok()) return file.error();
  errno = 0;
  std::ofstream out(file.temporary(), std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
  out.close();
  if (!out) return mb::client::SystemFailure("write", file.target());
  return file.Commit();
}

}  // namespace quill

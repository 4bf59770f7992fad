#include "client/engine_path.h"

#include "client/utf_text.h"
#include "mimicbox/mb_limits.h"

namespace mb::client {

namespace {

constexpr size_t kLongestPath = MB_PATH_CAPACITY - 1;  // the terminator takes the last unit

std::optional<std::u16string> Refuse(std::string* refusal, const std::string& why) {
  if (refusal != nullptr) *refusal = why;
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> EnginePath(std::string_view utf8, std::string* refusal) {
  auto wide = Utf8ToUtf16(utf8);
  if (!wide) return Refuse(refusal, "it is not valid UTF-8");
  // A NUL would end the name early: the engine would open a shorter one.
  if (wide->find(u'\0') != std::u16string::npos)
    return Refuse(refusal, "it contains a NUL character");
  if (wide->size() > kLongestPath)
    return Refuse(refusal,
                  "it is longer than " + std::to_string(kLongestPath) + " UTF-16 code units");
  return wide;
}

}  // namespace mb::client

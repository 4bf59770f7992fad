// File names as the engine's exports take them: NUL-terminated UTF-16 of at most
// MB_PATH_CAPACITY - 1 code units. A name that cannot cross exactly is refused, never
// altered, so the engine opens the file that was named or none. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mb::client {

// The UTF-16 form of the UTF-8 name `utf8`; nothing when it is not valid UTF-8, holds a NUL
// or is too long, and then `refusal` (when given) says which, for the user.
std::optional<std::u16string> EnginePath(std::string_view utf8, std::string* refusal = nullptr);

// Calls `exportCall` with the engine path of `path`; false, without calling, when the name
// cannot cross.
template <typename Export>
bool WithEnginePath(std::string_view path, Export exportCall) {
  const auto wide = EnginePath(path);
  return wide && exportCall(wide->c_str());
}

}  // namespace mb::client

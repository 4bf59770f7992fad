// Paths cross the C boundary as NUL-terminated UTF-16; the file system takes UTF-8.
#pragma once

#include <string>

namespace mb {

// False for a null path or one that is not valid UTF-16 (a lone surrogate).
bool MB_PathToUtf8(const char16_t* path, std::string& utf8);

}  // namespace mb

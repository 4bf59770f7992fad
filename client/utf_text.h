// Text between UTF-8 (the program's strings and file names) and UTF-16 (the engine's paths
// and texts). One rule both ways: text that is not well-formed is refused whole, never
// patched, so what arrives is exactly what was meant or nothing. Pure functions, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mb::client {

// Nothing for bytes that are not UTF-8: a cut or overlong sequence, a stray continuation
// byte, an encoded surrogate, a value above U+10FFFF.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

// Nothing for a surrogate that is not half of a high-low pair.
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

}  // namespace mb::client

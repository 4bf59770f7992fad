/*
 * Copies the text and XORs each UTF-16 code unit with kCryptKey, so applying it twice gives the
 * text back.
 */
#include "frontend/core/crypt_string.h"

namespace quill {

std::u16string CryptString(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& unit : result) unit = static_cast<char16_t>(unit ^ kCryptKey);
  return result;
}

}  // namespace quill

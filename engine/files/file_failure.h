// Why a file could not be written or read, told once through the message callback
// (MB_MESSAGE_WRITE_FAILED or MB_MESSAGE_READ_FAILED, the path, ": " and the reason). Each
// returns false, so a routine ends with `return MB_WriteFailed(path, reason);`. The reason
// never holds ": ". Any thread; never throws.
#pragma once

#include <string>

namespace mb {

bool MB_WriteFailed(const std::string& path, const std::string& reason) noexcept;
bool MB_ReadFailed(const std::string& path, const std::string& reason) noexcept;

}  // namespace mb

#include "engine/files/file_failure.h"

#include "engine/core/engine_state.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {

bool ReportFailure(const char* message, const std::string& path,
                   const std::string& reason) noexcept {
  try {
    MB_ReportMessage((message + path + ": " + reason).c_str());
  } catch (...) {
    // Not even the text could be made: the failed result is all the caller gets.
  }
  return false;
}

}  // namespace

bool MB_WriteFailed(const std::string& path, const std::string& reason) noexcept {
  return ReportFailure(MB_MESSAGE_WRITE_FAILED, path, reason);
}

bool MB_ReadFailed(const std::string& path, const std::string& reason) noexcept {
  return ReportFailure(MB_MESSAGE_READ_FAILED, path, reason);
}

}  // namespace mb

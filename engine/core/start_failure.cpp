#include "engine/core/start_failure.h"

#include <new>
#include <system_error>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_reports.h"

namespace mb {

std::string MB_CaughtExceptionReason() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  } catch (const std::system_error& e) {
    return e.code().message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string MB_ErrorNumberReason(int error) { return std::generic_category().message(error); }

void MB_ReportStartFailed(const std::string& reason) noexcept {
  try {
    MB_ReportMessage((MB_MESSAGE_START_FAILED + reason).c_str());
  } catch (...) {
    // Not even the text could be made: the failed result is all the caller gets.
  }
}

}  // namespace mb

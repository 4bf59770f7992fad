// How an operation fails when the system refuses it a thread or memory: it ends without
// half-started work and says so once, with MB_MESSAGE_START_FAILED and the system's reason.
// Safe on any thread.
#pragma once

#include <string>
#include <thread>
#include <utility>

namespace mb {

// The system's reason for the exception being handled; call only inside a catch block.
std::string MB_CaughtExceptionReason();

// The system's text for an error number (as pthread_create returns it).
std::string MB_ErrorNumberReason(int error);

// Sends MB_MESSAGE_START_FAILED followed by `reason`. Never throws.
void MB_ReportStartFailed(const std::string& reason) noexcept;

// Starts a thread into `thread` (which must not be joinable). Empty when it runs; otherwise
// the reason, and `thread` stays not joinable. Nothing is reported.
template <typename... Args>
std::string MB_StartThread(std::thread& thread, Args&&... args) {
  try {
    thread = std::thread(std::forward<Args>(args)...);
    return {};
  } catch (...) {
    return MB_CaughtExceptionReason();
  }
}

}  // namespace mb

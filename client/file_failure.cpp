/*
 * Keeps the latest file failure's reason in a per-thread string, so each caller sees only reports
 * made on its own thread.
 */
#include "client/file_failure.h"

#include "client/engine_message.h"

namespace mb::client {

namespace {
thread_local std::string t_lastReason;
}  // namespace

void KeepFileFailure(std::string_view text) {
  EngineMessage message = ClassifyEngineMessage(text);
  // Only file failures overwrite the reason; volume and device messages leave it as it was.
  if (IsFileFailure(message.kind)) t_lastReason = std::move(message.reason);
}

void ForgetFileFailure() { t_lastReason.clear(); }

std::string LastFileFailureReason() { return t_lastReason; }

}  // namespace mb::client

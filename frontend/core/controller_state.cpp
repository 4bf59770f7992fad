/*
 * Holds ControllerState's status line, notice and database problem behind one mutex: every setter
 * and getter locks it for its whole body, so a reader always gets a whole value.
 */
#include "frontend/core/controller_state.h"

namespace quill {

void ControllerState::SetDescription(std::string description) {
  std::lock_guard guard(lock_);
  SystemOperationDescription = std::move(description);
}

void ControllerState::SetMessage(std::string message) {
  std::lock_guard guard(lock_);
  SystemMessage = std::move(message);
}

void ControllerState::SetMessage(std::string message, StatusColour colour) {
  std::lock_guard guard(lock_);
  SystemMessage = std::move(message);
  SystemMessageColor = colour;
}

// The description and colour are reset too, so the slogan shows alone, in black.
void ControllerState::SetIdle(std::string slogan) {
  std::lock_guard guard(lock_);
  SystemOperationDescription.clear();
  SystemMessageColor = StatusColour::Black;
  SystemMessage = std::move(slogan);
}

// Only the message is compared. The text is the description followed directly by the message, e.g.
// "Loading " and "50%" give "Loading 50%". An empty initial message equals the empty old one, so
// nothing is returned until a message is set.
std::optional<StatusLine> ControllerState::TakeChangedStatus() {
  std::lock_guard guard(lock_);
  if (SystemMessage == SystemMessageOld) return std::nullopt;
  SystemMessageOld = SystemMessage;
  return StatusLine{SystemOperationDescription + SystemMessage, SystemMessageColor};
}

void ControllerState::SetNotice(std::string text, StatusColour colour) {
  std::lock_guard guard(lock_);
  notice_ = {std::move(text), colour};
}

// A copy is returned, so it outlives the lock.
StatusLine ControllerState::Notice() {
  std::lock_guard guard(lock_);
  return notice_;
}

void ControllerState::SetDatabaseProblem(std::string problem) {
  std::lock_guard guard(lock_);
  databaseProblem_ = std::move(problem);
}

std::string ControllerState::DatabaseProblem() {
  std::lock_guard guard(lock_);
  return databaseProblem_;
}

}  // namespace quill

// The reason of the last file the engine could not write or read on this thread
// (MB_MESSAGE_WRITE_FAILED / MB_MESSAGE_READ_FAILED). The exports that write or read files run
// on their caller's thread and report there, so a caller forgets the last failure, calls the
// export, and on a false result asks for the reason. DllEngine's message callback keeps them.
#pragma once

#include <string>
#include <string_view>

namespace mb::client {

// Keeps the reason when `text` is a file failure; any other message changes nothing.
void KeepFileFailure(std::string_view text);
void ForgetFileFailure();
// The reason kept on this thread since it was last forgotten; empty when there is none.
std::string LastFileFailureReason();

// Calls `call` (an engine operation returning bool); when it fails, `reason` receives what the
// engine reported on this thread, or is left empty.
template <typename Call>
bool ExplainFileFailure(Call&& call, std::string& reason) {
  ForgetFileFailure();
  if (call()) return true;
  reason = LastFileFailureReason();
  return false;
}

}  // namespace mb::client

// The two engine callbacks and their rules. Engine threads call them concurrently; they only
// replace status values of the registered ControllerState and never call the engine.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/core/controller_state.h"

namespace quill {

// "Volume: N" messages become the coloured recording volume; a device that failed or an
// operation that could not start becomes the notice, in red; other messages are ignored.
void OnEngineMessage(ControllerState& state, const char* text);
// A whole percentage, or "Please wait" for the three unmeasured steps; ignored in real time.
// While recording, the notice shows the time recorded, and the last block marks the limit.
void OnEngineProgress(ControllerState& state, int32_t done, int32_t total, const char* tag);

// The longest recording, in whole seconds (115.9 s of whole blocks).
inline constexpr int64_t kRecordingLimitSeconds = 116;
// The notice while recording and after: the time recorded and the most a recording holds.
std::string RecordedText(int64_t seconds);

// The state the callbacks below report to; set before the engine is initialised. Unregistering
// clears it only while `state` is the registered one, and returns once no callback uses it.
void RegisterCallbackState(ControllerState* state);
void UnregisterCallbackState(ControllerState* state);
void MessageCallBackSub(const char* text);
void ProgressCallBackSub(int32_t done, int32_t total, const char* tag);

}  // namespace quill

#include "frontend/core/engine_callbacks.h"

#include <array>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "client/engine_message.h"
#include "frontend/core/text.h"
#include "mimicbox/mb_limits.h"
#include "mimicbox/mb_reports.h"

namespace quill {

namespace {

// Callbacks hold the lock shared while they report, so that unregistering waits for the ones
// in flight: an engine thread may still report after a stop, as the window closes.
std::shared_mutex g_callback_lock;
ControllerState* g_callback_state = nullptr;

StatusColour VolumeColour(int32_t volume) {
  if (volume <= 70) return StatusColour::Black;
  if (volume < 130) return StatusColour::Green;
  return StatusColour::Red;
}

// Steps whose progress is not measured in the percentage.
bool IsPleaseWaitTag(const char* tag) {
  constexpr std::array<const char*, 3> kTags = {MB_TAG_SV_HIGH_PASS, MB_TAG_TV_HIGH_PASS, MB_TAG_SV_GET_SPECTRA};
  if (tag == nullptr) return false;
  for (const char* known : kTags) {
    if (std::strcmp(tag, known) == 0) return true;
  }
  return false;
}

// A recording's report comes as each block is taken, with the samples before it and the last
// such count the recording can reach.
void OnRecordingProgress(ControllerState& state, int32_t done, int32_t total) {
  const int64_t seconds = (static_cast<int64_t>(done) + MB_BLOCK_SAMPLES + MB_SAMPLE_RATE / 2) / MB_SAMPLE_RATE;
  state.SetNotice(RecordedText(seconds));
  if (total > 0 && done >= total) state.RecordingLimitReached = true;
}

}  // namespace

std::string RecordedText(int64_t seconds) {
  return "Recorded: " + std::to_string(seconds) + " s of at most " + std::to_string(kRecordingLimitSeconds) + " s";
}

void OnEngineMessage(ControllerState& state, const char* text) {
  const std::string_view message = text == nullptr ? std::string_view() : text;
  const mb::client::EngineMessage kind = mb::client::ClassifyEngineMessage(message);
  // A sound device that failed or an operation that could not start: the operation has ended,
  // and the notice says why, naming the device or the system's reason.
  if (mb::client::EndsOperation(kind.kind)) {
    if (kind.kind == mb::client::EngineMessage::Kind::kCaptureUnavailable) {
      state.SystemCaptureUnavailableFlag = true;
    }
    state.SetNotice(std::string(message), StatusColour::Red);
    return;
  }
  if (kind.kind != mb::client::EngineMessage::Kind::kVolume) return;
  state.SetMessage(ReplaceAll(message, "Volume", "Recording Volume") + " %", VolumeColour(kind.level));
}

void OnEngineProgress(ControllerState& state, int32_t done, int32_t total, const char* tag) {
  const int32_t mode = state.FVMode.load();
  if (mode == Recording) {
    OnRecordingProgress(state, done, total);
    return;
  }
  if (total < 1) total = 1;
  if (mode == StartingRealTime || mode == RealTime) return;
  if (IsPleaseWaitTag(tag)) {
    state.SetMessage("Please wait");
    return;
  }
  const int64_t percent = static_cast<int64_t>(done) * 100 / total;
  if (mode == Translating) state.TranslationPercent = static_cast<int32_t>(percent);
  state.SetMessage(std::to_string(percent) + " %");
}

void RegisterCallbackState(ControllerState* state) {
  std::unique_lock lock(g_callback_lock);
  g_callback_state = state;
}

void UnregisterCallbackState(ControllerState* state) {
  std::unique_lock lock(g_callback_lock);
  if (g_callback_state == state) g_callback_state = nullptr;
}

void MessageCallBackSub(const char* text) {
  std::shared_lock lock(g_callback_lock);
  if (g_callback_state != nullptr) OnEngineMessage(*g_callback_state, text);
}

void ProgressCallBackSub(int32_t done, int32_t total, const char* tag) {
  std::shared_lock lock(g_callback_lock);
  if (g_callback_state != nullptr) OnEngineProgress(*g_callback_state, done, total, tag);
}

}  // namespace quill

// The controller state shared by the window thread, the worker procedures and the engine
// threads that call back: the activity mode and flags as atomics, the status line under one lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace quill {

// Values of FVMode.
enum FVModeValue : int32_t {
  Idle = 0,
  Recording = 1,
  Translating = 2,
  PlayingResult = 3,
  RealTime = 4,
  ReplayingRealTime = 5,
  StartingRealTime = 6,  // the engine opens the devices and starts its threads; RealTime next
};

enum class StatusColour { Black, Green, Red };

struct StatusLine {
  std::string text;
  StatusColour colour = StatusColour::Black;
  bool operator==(const StatusLine&) const = default;
};

class ControllerState {
 public:
  // Written by the worker procedures and the real-time Start/Stop handler; read everywhere.
  std::atomic<int32_t> FVMode{Idle};
  std::atomic<bool> SystemLoadingFlag{true};
  std::atomic<bool> SystemOnceLoadedTVFlag{false};
  std::atomic<bool> SystemOnceRecordedFlag{false};
  std::atomic<bool> SystemOnceCalcFlag{false};
  std::atomic<int32_t> FVCalcQuality{1};
  std::atomic<int32_t> FVRealTimeQuality{100};
  // The real-time run started (or starting) is the frame mode: Low latency was ticked at Start.
  std::atomic<bool> RealTimeFrames{false};
  // The run started (or starting) plays into a virtual microphone made for it.
  std::atomic<bool> RealTimeMicrophone{false};
  std::atomic<int32_t> DeviceInUsedIndex{0};
  std::atomic<int32_t> DeviceOutUsedIndex{0};
  // The engine holds a database (loaded or built by the loading worker); written by it only.
  std::atomic<bool> SystemDatabaseLoadedFlag{false};
  // The capture device could not be opened (set by the message callback, cleared by the
  // recording worker before it records).
  std::atomic<bool> SystemCaptureUnavailableFlag{false};
  // Sound made since its last successful save, asked about when the window closes: the
  // translation (set when one ends, stopped or not) and the real-time store (set by a start).
  std::atomic<bool> UnsavedResult{false};
  std::atomic<bool> UnsavedStore{false};
  // The user cancelled the running translation; the last percentage it reported.
  std::atomic<bool> TranslationCancelled{false};
  std::atomic<int32_t> TranslationPercent{0};
  // The running recording took its last block: the recording is full.
  std::atomic<bool> RecordingLimitReached{false};

  // Each setter replaces one whole value under the lock.
  void SetDescription(std::string description);
  void SetMessage(std::string message);
  void SetMessage(std::string message, StatusColour colour);
  void SetIdle(std::string slogan);  // empty description, black, the slogan

  // The status line to show when the message differs from the one shown last (which it
  // then becomes); nothing otherwise. A changed description or colour alone waits.
  std::optional<StatusLine> TakeChangedStatus();

  // A line under the status line for what outlasts an operation: where the database goes, a
  // sound device that went away, why there is no database, what the dropped recording is.
  // Cleared when a recording or a real-time run starts.
  void SetNotice(std::string text, StatusColour colour = StatusColour::Black);
  StatusLine Notice();

  // Why no database was loaded, for the refusal of the operations that need one.
  void SetDatabaseProblem(std::string problem);
  std::string DatabaseProblem();

 private:
  std::mutex lock_;
  StatusLine notice_;
  std::string databaseProblem_;
  std::string SystemOperationDescription = "Please wait...";
  std::string SystemMessage;
  std::string SystemMessageOld;
  StatusColour SystemMessageColor = StatusColour::Black;
};

}  // namespace quill

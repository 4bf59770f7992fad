// The worker procedures: each runs one long engine operation on a thread of its own and
// returns FVMode to Idle as its last step. The context outlives every worker (workers are
// never joined; the process ends with them).
#pragma once

#include <functional>
#include <string>

#include "client/engine.h"
#include "frontend/core/controller_state.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/output_microphone.h"
#include "frontend/core/settings_location.h"

namespace quill {

struct WorkerContext {
  mb::client::Engine& engine;
  ControllerState& state;
  Dialogs& dialogs;
  const SettingsLocation& location;
  std::string databasePath;
  const MicrophoneMaker& microphones;
  MicrophoneSlot& microphone;  // the one the running real-time run plays into
};

// Loads the database, or builds and stores it from the target voice (database_loading.cpp).
void TVLoadProc(const WorkerContext& context);
void SVRecordProc(const WorkerContext& context);
void FVCalcProc(const WorkerContext& context);
void FVPlayProc(const WorkerContext& context);
void RealTimeRecordPlayProc(const WorkerContext& context);
// Starts real time, which waits for the previous run's threads and for the devices to open
// (seconds, against a slow sound server), then leaves the mode RealTime. A run on the virtual
// microphone makes it first and leaves it in the slot; when it cannot be made, the start ends
// in Idle with a notice that says why.
void RealTimeStartProc(const WorkerContext& context);

// How a worker procedure is started; the program starts a detached thread, tests may run it
// at once.
using WorkerStarter = std::function<void(std::function<void()>)>;
void StartDetachedThread(std::function<void()> work);

}  // namespace quill

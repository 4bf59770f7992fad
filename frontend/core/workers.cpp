#include "frontend/core/workers.h"

#include <thread>

namespace quill {

void SVRecordProc(const WorkerContext& c) {
  c.state.FVMode = Recording;
  c.engine.SetCaptureDevice(c.state.DeviceInUsedIndex);
  c.engine.SetPlaybackDevice(c.state.DeviceOutUsedIndex);
  c.state.SystemCaptureUnavailableFlag = false;
  c.state.SystemOnceRecordedFlag = true;
  c.engine.RecordSourceVoice();
  // The engine empties the recording before it opens the device: nothing is left to translate.
  if (c.state.SystemCaptureUnavailableFlag) c.state.SystemOnceRecordedFlag = false;
  c.state.FVMode = Idle;
}

void FVCalcProc(const WorkerContext& c) {
  c.state.FVMode = Translating;
  c.state.SystemOnceCalcFlag = true;
  c.state.SetDescription("Preparing... ");
  c.engine.PrepareTranslation();
  c.state.SetDescription("Translating... ");
  c.engine.SetQuality(c.state.FVCalcQuality);
  c.engine.Translate();
  c.state.FVMode = Idle;
}

void FVPlayProc(const WorkerContext& c) {
  c.state.FVMode = PlayingResult;
  c.engine.PlayResult();
  c.state.FVMode = Idle;
}

void RealTimeRecordPlayProc(const WorkerContext& c) {
  c.state.FVMode = ReplayingRealTime;
  c.engine.PlayRealTimeStore();
  c.state.FVMode = Idle;
}

void RealTimeStartProc(const WorkerContext& c) {
  c.state.FVMode = StartingRealTime;
  c.state.SetDescription("Starting real-time imitation... ");
  c.state.SetMessage("Please wait");
  c.engine.StartRealTime();
  c.state.SetDescription("");
  c.state.FVMode = RealTime;
}

void StartDetachedThread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace quill

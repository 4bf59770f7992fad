/*
 * Each procedure first sets FVMode to its busy mode, then makes one blocking engine call, then
 * records flags, notices and descriptions in the shared state, and writes its final mode last. The
 * 50 ms timer reads the mode and flags from the state and turns them into the controls. Every
 * procedure but RealTimeStartProc ends in Idle. That one ends in RealTime because the run goes on
 * after it returns, or in Idle when the microphone cannot be made.
 */
#include "frontend/core/workers.h"

#include <thread>

#include "frontend/core/engine_callbacks.h"

namespace quill {

void SVRecordProc(const WorkerContext& c) {
  c.state.FVMode = Recording;
  c.engine.SetCaptureDevice(c.state.DeviceInUsedIndex);
  c.engine.SetPlaybackDevice(c.state.DeviceOutUsedIndex);
  // Both flags are cleared before the engine call, so the checks after it see only what this
  // recording set.
  c.state.SystemCaptureUnavailableFlag = false;
  c.state.SystemOnceRecordedFlag = true;
  c.state.RecordingLimitReached = false;
  c.engine.RecordSourceVoice();
  // The engine empties the recording before it opens the device: nothing is left to translate.
  if (c.state.SystemCaptureUnavailableFlag) c.state.SystemOnceRecordedFlag = false;
  if (c.state.RecordingLimitReached) {
    c.state.SetNotice("Recording stopped at its limit of " + std::to_string(kRecordingLimitSeconds) + " s");
  }
  c.state.FVMode = Idle;
}

void FVCalcProc(const WorkerContext& c) {
  c.state.FVMode = Translating;
  c.state.SystemOnceCalcFlag = true;
  // Progress is reset here, so a stop notice reports this run's percentage and not the last run's.
  c.state.TranslationPercent = 0;
  c.state.SetNotice("");
  c.state.SetDescription("Preparing... ");
  c.engine.PrepareTranslation();
  c.state.SetDescription("Translating... ");
  c.engine.SetQuality(c.state.FVCalcQuality);
  c.engine.Translate();
  // A stopped translation still replaces the previous result: the user hears what stays.
  if (c.state.TranslationCancelled) {
    c.state.SetNotice("Translation stopped at " + std::to_string(c.state.TranslationPercent) +
                      " %: the part translated so far can be played and saved");
  } else {
    c.state.SetNotice("Translation finished");
  }
  // Set on both paths, because a stopped translation has also replaced the previous result.
  c.state.UnsavedResult = true;
  c.state.FVMode = Idle;
}

void FVPlayProc(const WorkerContext& c) {
  c.state.FVMode = PlayingResult;
  c.state.SetDescription("Playing... ");
  c.engine.PlayResult();
  c.state.FVMode = Idle;
}

void RealTimeRecordPlayProc(const WorkerContext& c) {
  c.state.FVMode = ReplayingRealTime;
  c.state.SetDescription("Replaying... ");
  c.engine.PlayRealTimeStore();
  c.state.FVMode = Idle;
}

void RealTimeStartProc(const WorkerContext& c) {
  c.state.FVMode = StartingRealTime;
  c.state.SetDescription("Starting real-time imitation... ");
  c.state.SetMessage("Please wait");
  // The output defaults to the chosen device. A run on the virtual microphone plays into that
  // microphone's own playback device instead.
  int32_t output = c.state.DeviceOutUsedIndex;
  if (c.state.RealTimeMicrophone) {
    std::string problem;
    std::unique_ptr<Microphone> microphone = c.microphones.make(problem);
    if (!microphone) {
      c.state.SetNotice("Mimicbox Microphone could not be made: " + problem +
                            ". Real-time imitation did not start.",
                        StatusColour::Red);
      c.state.SetDescription("");
      // Idle is set before returning, so the controls come back. The engine is never started on
      // this path.
      c.state.FVMode = Idle;
      return;
    }
    output = microphone->PlaybackDevice();
    // The microphone goes into the slot before the engine starts. The run plays into the one the
    // slot holds.
    c.microphone.Hold(std::move(microphone));
  }
  if (c.state.RealTimeFrames) {
    c.engine.StartRealTimeFrames(c.state.FVRealTimeQuality, c.state.DeviceInUsedIndex, output);
  } else {
    // Without the microphone, the engine keeps the playback device it already has.
    if (c.state.RealTimeMicrophone) c.engine.SetPlaybackDevice(output);
    c.engine.StartRealTime();
  }
  c.state.UnsavedStore = true;
  c.state.SetDescription("");
  // This is RealTime, not Idle: the run continues after this procedure returns.
  c.state.FVMode = RealTime;
}

// The thread is detached and never joined. The closure moves into it and owns whatever it
// captured.
void StartDetachedThread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace quill

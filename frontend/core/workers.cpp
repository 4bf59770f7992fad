#include "frontend/core/workers.h"

#include <thread>

#include "client/database_info.h"

namespace quill {

void TVLoadProc(const WorkerContext& c) {
  c.state.SystemLoadingFlag = true;
  c.engine.ForgetDatabase();
  c.state.SetDescription("Loading voice database... ");
  if (!c.engine.LoadDatabase(c.databasePath)) {
    c.state.SetDescription("Creating voice database... ");
    if (!c.engine.ReadTargetVoice(mb::client::kTargetVoiceFileName)) {
      c.dialogs.ShowMessage({"Fatal error: could not read 'VoiceToImitate.wav'. Make sure the file is in the Mimicbox "
                             "directory and has the format wav (uncompressed), 16-bit, mono, 44100 Hz.",
                             "Reading required file failed!", BoxIcon::Error});
    } else if (c.engine.BuildDatabase()) {
      c.state.SetDescription("Saving created voice database... ");
      c.engine.SaveDatabase(c.databasePath);
    }
  }
  c.state.SystemLoadingFlag = false;
}

void SVRecordProc(const WorkerContext& c) {
  c.state.FVMode = Recording;
  c.engine.SetCaptureDevice(c.state.DeviceInUsedIndex);
  c.engine.SetPlaybackDevice(c.state.DeviceOutUsedIndex);
  c.state.SystemOnceRecordedFlag = true;
  c.engine.RecordSourceVoice();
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

void StartDetachedThread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace quill

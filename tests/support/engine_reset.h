// Puts the engine's counters, flags and settings back to their values at load, so that a test
// starts from a known engine whatever the tests before it left. Buffer contents, callbacks,
// open devices and running threads are left alone: no operation or real-time run may be in
// progress.
#pragma once

#include <algorithm>
#include <mutex>

#include "engine/analysis/database_build.h"
#include "engine/audio/audio_state.h"
#include "engine/core/engine_state.h"
#include "engine/dsp/simd_level.h"

namespace mb::test {

inline void ResetEngineState() {
  TVSampleCount = 0;
  SVSampleCount = 0;
  FVSampleCount = 0;
  TVSpectraCount = 0;
  TVSpectraGeneration.fetch_add(1);
  TVMeanLevel = 0;
  SVAnalysisCount = 0;
  for (std::atomic<bool>* stop :
       {&SVRecordStop, &TVRecordStop, &SVPlayStop, &TVPlayStop, &FVPlayStop, &FVCalcStop}) {
    stop->store(false);
  }
  {
    std::lock_guard<std::mutex> hold(EQGainsLock);
    std::fill(std::begin(EQGains), std::end(EQGains), 1.0);
  }
  MB_ResetJoiningState();
  CalcQuality.store(1);
  BandShift.store(0);
  StepRandomState.store(0);

  MB_SetSimdLevelForTesting(MB_SupportedSimdLevel());
  MB_TV_FailWorkerStartForTesting(-1);

  CaptureDeviceId.store(0);
  PlaybackDeviceId.store(0);
  VolumePeak = 0;
  VolumeSampleCounter = 0;
  RecordedSampleTotal = 0;
  RealTimeReplayLength.store(0);
  RealTimeGateOn.store(false);
  RealTimeGateThresholdDb.store(0.0);
  RealTimeMonitorDevice.store(-1);
  RealTimeMonitorPercent.store(100);
  {
    std::lock_guard<std::mutex> hold(MixRingLock);
    MixRingPosition = 0;
  }
}

}  // namespace mb::test

// The export table of MB_Engine_DLL. Each export only converts its arguments and calls the
// routine that does the work; see mimicbox/mb_engine.h for the contract of each.
#include "engine/analysis/database_build.h"
#include "engine/analysis/database_files.h"
#include "engine/analysis/level.h"
#include "engine/analysis/source_analysis.h"
#include "engine/audio/audio_state.h"
#include "engine/audio/loops.h"
#include "engine/audio/realtime.h"
#include "engine/core/engine_state.h"
#include "engine/core/start_failure.h"
#include "engine/core/wide_path.h"
#include "engine/exports/guarded.h"
#include "engine/dsp/high_pass.h"
#include "engine/files/voice_files.h"
#include "engine/files/wav_file.h"
#include "engine/synthesis/calculate.h"
#include "mimicbox/mb_engine.h"

using namespace mb;

namespace {

// Runs a path operation when the engine is usable and the path is valid UTF-16.
template <typename Operation>
bool WithPath(const char16_t* path, Operation operation) {
  return Guarded([&] {
    std::string utf8;
    // Short-circuits in order: the path is converted only once the engine is ready, and the
    // operation runs only on a converted path. Any false along the way is the result.
    return MB_EngineReady() && MB_PathToUtf8(path, utf8) && operation(utf8);
  });
}

// Recording, playing and translating share the devices and the calculation with the real-time
// pipeline, whose threads end a little after mb_sub_004 returns: they wait for that first.
template <typename Operation>
void IfReadyAfterRealTime(Operation operation) {
  IfReady([&] {
    // The wait happens inside the guard, so an exception it throws is reported the same way as one
    // from the operation.
    MB_RealTime_WaitUntilEnded();
    operation();
  });
}

}  // namespace

extern "C" {

void mb_sub_001(MB_MessageCallBack message, MB_ProgressCallBack progress) {
  MB_Initialise(message, progress);
}

// The second path argument is not used.
bool mb_sub_002(const char16_t* path, const char16_t*) {
  const bool loaded = WithPath(path, [](const std::string& p) { return MB_TV_LoadDatabase(p); });
  // The generation advances after every call, whether the load succeeded, failed, or never ran
  // because the engine was not ready.
  TVSpectraGeneration.fetch_add(1);
  return loaded;
}

// Starts without waiting for an earlier run to end, unlike the recording and playing exports.
void mb_sub_003(bool wait) { IfReady([wait] { MB_RealTime_Start(wait); }); }
// Not wrapped in IfReady: stopping is passed on even before the engine is ready.
void mb_sub_004(void) { MB_RealTime_Stop(); }
// Reads the running flag directly, with no readiness check.
bool mb_sub_005(void) { return RealTimeRunning.load(); }

bool mb_sub_006(const char16_t* path, char16_t* text) {
  return WithPath(path, [text](const std::string& p) { return MB_SV_ReadMBSVFile(p, text); });
}

void mb_sub_007(void) { IfReady(MB_SV_HighPass); }
void mb_sub_008(void) { IfReady(MB_SV_Level); }
void mb_sub_009(void) { IfReady(MB_SV_Analyse); }
// A plain store without a readiness check, like the device setters, the band shift and the stop
// flags below.
void mb_sub_010(int32_t quality) { CalcQuality.store(quality); }
void mb_sub_011(void) { IfReadyAfterRealTime(MB_FV_Translate); }
void mb_sub_012(void) {}
void mb_sub_013(void) { IfReadyAfterRealTime(MB_FV_PlayFinalVoice); }
void mb_sub_015(void) { IfReadyAfterRealTime(MB_TV_Record); }
void mb_sub_016(void) { IfReady(MB_TV_HighPass); }
// Here too the generation advances even when the engine was not ready and nothing was computed.
void mb_sub_017(void) {
  IfReady(MB_TV_GetSpectra);
  TVSpectraGeneration.fetch_add(1);
}

bool mb_sub_020(const char16_t* path, const char16_t*) {
  return WithPath(path, [](const std::string& p) { return MB_TV_SaveDatabase(p); });
}

void mb_sub_021(void) { IfReadyAfterRealTime(MB_TV_Play); }
void mb_sub_022(void) { IfReady(MB_TV_Level); }
void mb_sub_023(bool a, bool b) { IfReady([a, b] { MB_TV_Shape(a, b); }); }
void mb_sub_030(void) { IfReadyAfterRealTime(MB_SV_RecordSourceVoice); }
// Each stop export only sets its flag, with no guard or readiness check.
void mb_sub_031(void) { SVRecordStop.store(true); }
void mb_sub_032(void) { TVRecordStop.store(true); }
void mb_sub_033(void) { SVPlayStop.store(true); }
void mb_sub_034(void) { TVPlayStop.store(true); }

bool mb_sub_036(const char16_t* path, const char16_t*) {
  return WithPath(path, [](const std::string& p) { return MB_SV_WriteMBSVFile(p); });
}

void mb_sub_037(void) { IfReadyAfterRealTime(MB_SV_Play); }
bool mb_sub_038(const char*) { return false; }
void mb_sub_040(void) { FVCalcStop.store(true); }
void mb_sub_041(void) { FVPlayStop.store(true); }
// A symbol alias: mb_sub_045 is the same function as mb_sub_012 under a second export name.
void mb_sub_045(void) __attribute__((alias("mb_sub_012")));

bool mb_sub_046(bool a, bool b) {
  // The generation is advanced below whether or not the build succeeded.
  const bool built = Guarded([a, b] { return MB_EngineReady() && MB_TV_BuildDatabase(a, b); });
  TVSpectraGeneration.fetch_add(1);
  return built;
}

void mb_sub_050(void) {
  // Clears the target spectra without a readiness check and advances the generation, as loading
  // and building do.
  TVSpectraCount = 0;
  TVSpectraGeneration.fetch_add(1);
}
// Unlike clearing the target spectra, this advances no generation counter.
void mb_sub_051(void) { SVAnalysisCount = 0; }

bool mb_sub_055(const char16_t* path) {
  return WithPath(path, [](const std::string& p) {
    return MB_FV_ReadMBFVFile(FVSamples, FVSampleCount, kFVCapacity, p);
  });
}

bool mb_sub_056(const char16_t* path) {
  return WithPath(path, [](const std::string& p) { return MB_FV_WriteMBFVFile(p); });
}

bool mb_sub_057(const char16_t* path) {
  return WithPath(path, [](const std::string& p) {
    // The wait sits inside the path operation, so a path that fails conversion returns false
    // without waiting.
    MB_RealTime_WaitUntilEnded();
    return MB_FV_PlayFile(p);
  });
}

void mb_sub_060(int32_t, int32_t, int32_t, int32_t) {}
void mb_sub_061(int32_t device) { CaptureDeviceId.store(device); }
void mb_sub_062(int32_t device) { PlaybackDeviceId.store(device); }

bool mb_sub_075(const char16_t* path) {
  return WithPath(path, [](const std::string& p) { return MB_WriteWAV(FVSamples, FVSampleCount, p); });
}

void mb_sub_076(const double* gains) {
  // A null gains pointer leaves the equaliser gains as they are.
  if (gains != nullptr) MB_FV_SetEQGains(gains);
}

bool mb_sub_077(const char16_t* path) {
  return WithPath(path, [](const std::string& p) {
    MB_RealTime_WaitUntilEnded();  // a stopped run may still store its last block
    return MB_WriteWAV(RealTimeReplay, RealTimeReplayLength.load(), p);
  });
}

void mb_sub_078(void) { IfReadyAfterRealTime(MB_FV_PlayRealTimeReplay); }
// Another alias: mb_sub_079 runs the same code as mb_sub_041.
void mb_sub_079(void) __attribute__((alias("mb_sub_041")));
// Read without a readiness check.
int32_t mb_sub_080(void) { return RealTimeReplayLength.load(); }

void mb_sub_081(const char16_t* path) {
  // The export returns nothing, so WithPath's result is discarded; the lambda returns true only to
  // fit WithPath's bool contract.
  WithPath(path, [](const std::string& p) {
    MB_MixRing_AddWAV(p);
    return true;
  });
}

bool mb_sub_090(int16_t* samples, int32_t count, const char16_t* path) {
  // A null samples pointer fails before readiness or the path is checked.
  return samples != nullptr &&
         WithPath(path, [=](const std::string& p) { return MB_WriteWAV(samples, count, p); });
}

bool mb_sub_091(int16_t* samples, int32_t* count, const char16_t* path, int32_t limit) {
  // Both pointers are checked before readiness or the path; limit is passed to the reader
  // unchanged.
  return samples != nullptr && count != nullptr && WithPath(path, [=](const std::string& p) {
           return MB_ReadWAV(samples, *count, p, limit);
         });
}

bool mb_sub_093(const char16_t* path) {
  return WithPath(path, [](const std::string& p) {
    // Reads into the target-voice buffer, bounded by kTVReadLimit.
    return MB_ReadWAV(TVSamples, TVSampleCount, p, kTVReadLimit);
  });
}

void mb_sub_100(int32_t shift) { BandShift.store(shift); }

}  // extern "C"

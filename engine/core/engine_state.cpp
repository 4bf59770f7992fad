/*
 * Defines the engine-wide state declared in the header and reserves its six heap buffers while the
 * library loads. The reservation lives in a function-local static whose first call is forced by a
 * namespace-scope constant, so the buffers exist before any export runs. MB_EngineReady reports
 * whether all six allocations succeeded. MB_Initialise stores the callbacks first, then clears the
 * voice buffers and the joining state, but only when the engine is ready. Reporting reads each
 * callback atomically and skips a null one.
 */
#include "engine/core/engine_state.h"

#include <algorithm>
#include <new>

namespace mb {

int16_t* TVSamples = nullptr;
int16_t* TVFilteredSamples = nullptr;
int16_t* SVSamples = nullptr;
int16_t* FVSamples = nullptr;
int32_t TVSampleCount = 0;
int32_t SVSampleCount = 0;
int32_t FVSampleCount = 0;

SpectrumRecord* TVSpectra = nullptr;
SpectrumRecord SVSpectra[kSVSpectraCapacity];
SpectrumRecord* SVAnalysisSpectra = nullptr;
int32_t TVSpectraCount = 0;
std::atomic<uint32_t> TVSpectraGeneration{0};
int16_t TVMeanLevel = 0;
int32_t SVAnalysisCount = 0;

std::atomic<bool> SVRecordStop{false};
std::atomic<bool> TVRecordStop{false};
std::atomic<bool> SVPlayStop{false};
std::atomic<bool> TVPlayStop{false};
std::atomic<bool> FVPlayStop{false};
std::atomic<bool> FVCalcStop{false};

std::mutex EQGainsLock;
double EQGains[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
int32_t LastMatchIndex = -1;
int16_t PreviousTail[kCrossfadeSamples];
std::atomic<int32_t> CalcQuality{1};
std::atomic<int32_t> BandShift{0};
std::atomic<uint32_t> StepRandomState{0};

std::atomic<MB_MessageCallBack> MessageCallBack{nullptr};
std::atomic<MB_ProgressCallBack> ProgressCallBack{nullptr};

namespace {

// The six heap buffers, reserved before any export can be called. A failed reservation leaves
// the engine unusable rather than crashing the host process.
struct LoadTimeReservation {
  // False unless all six nothrow allocations returned non-null; when only some succeed, the ones
  // that did are kept, not freed.
  bool ready = false;

  LoadTimeReservation() {
    TVSamples = new (std::nothrow) int16_t[kTVCapacity];
    TVFilteredSamples = new (std::nothrow) int16_t[kTVCapacity];
    TVSpectra = new (std::nothrow) SpectrumRecord[kTVSpectraCapacity];
    SVSamples = new (std::nothrow) int16_t[kSVCapacity];
    SVAnalysisSpectra = new (std::nothrow) SpectrumRecord[kSVSpectraCapacity];
    FVSamples = new (std::nothrow) int16_t[kFVCapacity];
    ready = TVSamples && TVFilteredSamples && TVSpectra && SVSamples && SVAnalysisSpectra &&
            FVSamples;
  }
};

LoadTimeReservation& Reservation() {
  static LoadTimeReservation reservation;
  return reservation;
}

// Reserve at load time, not at first use: the counters must describe existing buffers from
// the start.
[[maybe_unused]] const bool kReservedAtLoad = Reservation().ready;

}  // namespace

bool MB_EngineReady() { return Reservation().ready; }

// The callbacks are stored before the readiness check so that the failure itself can reach the
// message callback.
void MB_Initialise(MB_MessageCallBack message, MB_ProgressCallBack progress) {
  MessageCallBack.store(message);
  ProgressCallBack.store(progress);
  if (!MB_EngineReady()) {
    MB_ReportMessage("Engine memory could not be reserved.");
    return;
  }
  // Only the usable length is cleared (kTVUsable, not kTVCapacity); TVFilteredSamples, the
  // spectrum stores and the sample counts are left as they are.
  std::fill_n(TVSamples, kTVUsable, int16_t{0});
  std::fill_n(SVSamples, kSVUsable, int16_t{0});
  StepRandomState.store(0);
  std::fill_n(FVSamples, kFVUsable, int16_t{0});
  MB_ResetJoiningState();
}

void MB_ResetJoiningState() {
  std::fill_n(PreviousTail, kCrossfadeSamples, int16_t{0});
  LastMatchIndex = -1;
}

void MB_ReportProgress(int32_t done, int32_t total, const char* tag) {
  // The callback is loaded once into a local, so a concurrent store cannot change it between the
  // null test and the call.
  if (MB_ProgressCallBack progress = ProgressCallBack.load()) progress(done, total, tag);
}

void MB_ReportMessage(const char* text) {
  if (MB_MessageCallBack message = MessageCallBack.load()) message(text);
}

}  // namespace mb

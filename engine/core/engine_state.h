// The engine-wide state that more than one subsystem uses, or that initialisation resets: one
// set of voice buffers, spectrum stores, counters, stop flags, imitation settings and callbacks
// per process. State that a single subsystem owns is declared in that subsystem's state header
// (dsp_state.h, analysis_state.h, synthesis_state.h, audio_state.h).
//
// Heap buffers are reserved when the library is loaded and never freed; everything else is
// static and starts as zero, except where its definition gives a value (EQGains,
// LastMatchIndex, CalcQuality). Operations that use the same buffers never overlap (the caller
// runs one operation at a time), so the plain buffers and counters need no lock: each is
// written and read by the thread of the operation in hand. Values that another thread reads or
// writes while an operation runs are std::atomic, and each says who writes and who reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/core/capacities.h"
#include "engine/core/spectrum_record.h"
#include "mimicbox/mb_engine.h"

namespace mb {

// ---- Voice sample buffers (heap, reserved at load) and their counters --------------------
extern int16_t* TVSamples;          // kTVCapacity: the target voice
extern int16_t* TVFilteredSamples;  // kTVCapacity: low-passed copy, made after every build/load
extern int16_t* SVSamples;          // kSVCapacity: the source voice
extern int16_t* FVSamples;          // kFVCapacity: the final voice
extern int32_t TVSampleCount;
extern int32_t SVSampleCount;
extern int32_t FVSampleCount;

// ---- Spectrum stores ------------------------------------------------------------------------
extern SpectrumRecord* TVSpectra;          // heap, kTVSpectraCapacity: the target-voice database
extern SpectrumRecord SVSpectra[];         // static, kSVSpectraCapacity: translation / real time
extern SpectrumRecord* SVAnalysisSpectra;  // heap, kSVSpectraCapacity: output of mb_sub_009
extern int32_t TVSpectraCount;             // 0: no database
// Advanced by every export that may change TVSpectra (load, analysis, build, forget); the
// synthesis rebuilds its search index when it has moved.
extern std::atomic<uint32_t> TVSpectraGeneration;
extern int16_t TVMeanLevel;
extern int32_t SVAnalysisCount;

// ---- Stop flags: set by their export on any thread, cleared and polled by the operation ----
extern std::atomic<bool> SVRecordStop;
extern std::atomic<bool> TVRecordStop;
extern std::atomic<bool> SVPlayStop;
extern std::atomic<bool> TVPlayStop;
extern std::atomic<bool> FVPlayStop;
extern std::atomic<bool> FVCalcStop;

// ---- Imitation settings and the state that joins consecutive fragments -------------------
// Replaced whole by mb_sub_076 on any thread, read once per source record by the calculation;
// EQGainsLock keeps each record's set of eight consistent.
extern std::mutex EQGainsLock;
extern double EQGains[MB_EQ_BANDS];
// Written by the calculation between searches (the workers read LastMatchIndex while they
// search); reset by initialisation, every translation and every real-time start.
extern int32_t LastMatchIndex;  // -1: none
extern int16_t PreviousTail[kCrossfadeSamples];
// Set on any thread, read by the synthesis workers at every stride.
extern std::atomic<int32_t> CalcQuality;
extern std::atomic<int32_t> BandShift;
// Shared stride generator of the synthesis workers, loaded and stored without a lock.
extern std::atomic<uint32_t> StepRandomState;

// ---- Callbacks -------------------------------------------------------------------------------
// Stored by mb_sub_001; null means "report nothing".
extern std::atomic<MB_MessageCallBack> MessageCallBack;
extern std::atomic<MB_ProgressCallBack> ProgressCallBack;

// True when the load-time reservation succeeded. When it failed, mb_sub_001 says so through
// the message callback and every operation does nothing (bool exports return false).
bool MB_EngineReady();

// mb_sub_001: store the callbacks and clear the voice buffers and the joining state.
void MB_Initialise(MB_MessageCallBack message, MB_ProgressCallBack progress);

// The next fragment starts afresh: PreviousTail silent, no last match.
void MB_ResetJoiningState();

// Report through the callbacks; a missing callback reports nothing.
void MB_ReportProgress(int32_t done, int32_t total, const char* tag);
void MB_ReportMessage(const char* text);

}  // namespace mb

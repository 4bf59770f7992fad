// The real-time imitation pipeline: capture, processing and playback threads joined by two
// locked single-block hand-offs, and the 30-minute replay store.
//
// Start, Stop and the queries may be called from any thread; Start and Stop are meant for one
// controlling thread. Each hand-off's block and flag change together under its lock (the lock's
// release/acquire orders the block with the flag); the threads wait for flags blocked on one
// condition variable, never holding a hand-off lock. Threads of a run are joined by the next
// start, by MB_RealTime_Join or at process exit, never left running.
#pragma once

#include <cstdint>
#include <string>

namespace mb {

// mb_sub_003: starts the three threads and returns once each has reached its loop, or, with
// `wait`, once the pipeline has stopped. Returns at once while the pipeline runs. A run that
// cannot start (no thread, no device) or loses a device later ends by itself, reported through
// the message callback: mb_sub_005 turns false and its threads end (a failed start joins
// them before it returns).
void MB_RealTime_Start(bool wait);
// The same with a choice of pipeline: Blocks is mb_sub_003's; Frames translates and plays each
// captured frame of 2048 samples at once on one thread (MB_RealTimeFrames_THREAD_PROC),
// dropping what would be late and skipping captured sound it has fallen behind on, so that its
// delay never grows. Both are stopped, queried, replayed and saved alike.
enum class RealTimeMode { Blocks, Frames };
void MB_RealTime_Start(bool wait, RealTimeMode mode);
// mb_sub_004: asks the threads to end and returns at once.
void MB_RealTime_Stop();
// Waits until the threads of the last run have ended (after a stop; a start does the same).
void MB_RealTime_Join();
// For operations that share the devices or the calculation with the pipeline: once a run has
// been stopped, waits for its threads to end (mb_sub_005 turns false before they have).
// While a run goes on it returns at once; not overlapping a running pipeline is the caller's.
void MB_RealTime_WaitUntilEnded();
// mb_sub_081: adds up to 30 seconds of a WAV file into MixRing from MixRingPosition, wrapping,
// with saturation; the playback thread mixes the ring into what it plays.
void MB_MixRing_AddWAV(const std::string& path);

// The noise gate on the capture of the runs that start from now on, in either mode: on, at
// `thresholdDb`, or off. False, changing nothing, for a threshold outside −90 … 0 dBFS.
bool MB_RealTime_SetGate(double thresholdDb, bool on);

// The monitor of the runs that start from now on: playback device `device` (none when below 0)
// at `percent` of the level. False, changing nothing, for a percent outside 0 … 200.
bool MB_RealTime_SetMonitor(int32_t device, int32_t percent);

// Appends one played block to RealTimeReplay while the store holds less than 30 minutes
// minus a block (so it ends at 4844 blocks).
void MB_RealTime_AppendToReplay(const int16_t* block);
// The same for `count` samples (at most a block), as the frame mode plays them.
void MB_RealTime_AppendToReplay(const int16_t* samples, int32_t count);

// The thread routines; each returns 0.
uint32_t MB_RealTimeCapture_THREAD_PROC();
uint32_t MB_RealTimeProcess_THREAD_PROC();
uint32_t MB_RealTimePlayback_THREAD_PROC();
uint32_t MB_RealTimeFrames_THREAD_PROC();

}  // namespace mb

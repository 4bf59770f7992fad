// What the imitation calculation and its eight synthesis workers share for one source record
// (the one instance, MatchContext, is in synthesis_state.h).
//
// Hand-over (per worker i): the calculation writes the work item (the batch of source records
// in synthesis_state.h, matchBandCount, bestError, bestIndex, runningBest) only while every
// busy flag is 0, then raises busy[i] (release). Worker i reads the item after seeing busy[i]
// at 1 (acquire), stores bestError[i] and bestIndex[i], then lowers busy[i] (release); the
// calculation reads the results after seeing all eight flags at 0 (acquire). Both sides block
// on the flags (atomic wait / notify), they never poll with sleeps.
//
// Everything here is trivially destructible: the workers live until the process ends, so no
// destructor may run under them.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace mb {

constexpr int32_t kWorkerCount = 8;
// "No result": the largest double divided by 4 (bit pattern 7FCFFFFFFFFFFFFF).
constexpr double kNoResultDistance = 4.4942328371557893e+307;
// The same in the workers' integer arithmetic: larger than any possible distance.
constexpr uint32_t kNoDistance = UINT32_MAX;

// One worker's running best distance during an item, published (relaxed) so that the others
// can drop candidates that cannot win; a stale value is only ever too large.
struct alignas(64) SharedBest {
  std::atomic<uint32_t> value;
};

struct MatchContextRecord {
  double bestError[kWorkerCount];
  int32_t bestIndex[kWorkerCount];
  std::atomic<uint32_t> busy[kWorkerCount];  // 1: item pending or running
  int32_t sourceOffset;
  int32_t matchBandCount;
  bool started[kWorkerCount];  // written by the calculation only
  pthread_t threads[kWorkerCount];
  SharedBest runningBest[kWorkerCount];
};

// Parameter record handed to worker thread i.
struct WorkerParam {
  int32_t worker;  // i
};

}  // namespace mb

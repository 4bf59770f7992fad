// The signal tools' engine-wide state: the instruction-set level a test chose, and the scratch
// arrays of the two in-place high-pass wrappers. Defined once in dsp_state.cpp.
#pragma once

#include <atomic>
#include <cstdint>

namespace mb {

// The level MB_SetSimdLevelForTesting chose, as an int (-1: none, the supported level runs).
// Set on the test's thread, read by every kernel choice on any thread (relaxed: a choice only
// needs some recent value; every level gives the same results).
extern std::atomic<int32_t> SimdLevelForTesting;

// Scratch of mb_sub_007 (source voice) and mb_sub_016 (target voice), kSVCapacity and
// kTVCapacity samples: each used by one call at a time, for its duration.
extern int16_t SVHighPassScratch[];
extern int16_t TVHighPassScratch[];

}  // namespace mb

// Helpers of the fault, soak and load tests: the run's size, the process's resident memory,
// its live threads and a small database.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/signals.h"
#include "tests/support/wait_for.h"

namespace mb::test {

// Soak and load run at full size with MB_SOAK=full (scripts/soak), reduced otherwise.
inline bool FullSoak() {
  const char* soak = std::getenv("MB_SOAK");
  return soak != nullptr && std::string(soak) == "full";
}

// The day-long real-time run at full size: MB_SOAK=long (scripts/soak --long).
inline bool LongSoak() {
  const char* soak = std::getenv("MB_SOAK");
  return soak != nullptr && std::string(soak) == "long";
}

// Resident memory of this process in bytes.
inline int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Sanitizer runtimes hold freed memory back (quarantine, shadow), so resident size only says
// something about leaks in the plain build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kResidentSizeMeaningful = false;
#else
inline constexpr bool kResidentSizeMeaningful = true;
#endif

// Live threads of this process. A thread that has ended leaves the count at once, even before
// anyone joins it.
inline int32_t ThreadCount() {
  int32_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) count += task.exists() ? 1 : 0;
  return count;
}

// A real-time run only ends at its threads' next checks after mb_sub_004, and through the
// exports nothing but the next start waits for them. Waits until the process is back to
// `threads`, so that the next operation (or the process's end) does not meet the run's last block.
inline testing::AssertionResult WaitForThreads(int32_t threads) {
  return WaitFor([threads] { return ThreadCount() <= threads; }, std::chrono::seconds(60),
                 "the process to be back to " + std::to_string(threads) + " threads",
                 [] { return std::to_string(ThreadCount()) + " threads"; });
}

// A small database built by the engine from three seconds of speech-like voice, so translated
// blocks are not silent.
inline void BuildSmallDatabase() {
  mb_sub_001(nullptr, nullptr);
  const std::vector<int16_t> voice = SpeechLikeSamples(3 * 44100, 1);
  std::copy(voice.begin(), voice.end(), TVSamples);
  TVSampleCount = static_cast<int32_t>(voice.size());
  mb_sub_050();
  ASSERT_TRUE(mb_sub_046(true, true));
}

}  // namespace mb::test

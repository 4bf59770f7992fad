// Helpers of the fault, soak and load tests: a speech-like signal, the run's size, and the
// process's resident memory.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace mb::test {

// A voiced sound with a gliding pitch and an overtone, like a held vowel.
inline std::vector<int16_t> Speechlike(int32_t count, double amplitude = 9000) {
  std::vector<int16_t> samples(count);
  double phase = 0;
  for (int32_t i = 0; i < count; ++i) {
    const double t = i / 44100.0;
    phase += 2 * M_PI * (110 + 30 * std::sin(2 * M_PI * 0.7 * t)) / 44100.0;
    samples[i] = static_cast<int16_t>(amplitude * std::sin(phase) + amplitude / 3 * std::sin(3 * phase + 0.5));
  }
  return samples;
}

// Soak and load run at full size with MB_SOAK=full (scripts/soak), reduced otherwise.
inline bool FullSoak() {
  const char* soak = std::getenv("MB_SOAK");
  return soak != nullptr && std::string(soak) == "full";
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

}  // namespace mb::test

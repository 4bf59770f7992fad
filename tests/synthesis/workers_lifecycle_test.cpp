// The synthesis workers' life: they outlive every calculation, the process still exits
// cleanly under them, and a worker that cannot be created never makes a calculation hang.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/synthesis/calculate.h"
#include "engine/synthesis/fragment.h"
#include "tests/support/signals.h"
#include "tests/synthesis/synthetic_voice.h"

namespace mb {
namespace {

int32_t RunOneCalculation() {
  test::FillSyntheticDatabase(400, 1);
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(2, 1);
  const std::vector<int16_t> source = test::SpeechLikeSamples(2 * 2048, 1);
  static int16_t output[kOutputLimit];
  int32_t length = -1;
  MB_FV_Calculate(source.data(), 2 * 2048, records.data(), 2, output, length);
  return length;
}

// Leaves no address space for a thread stack, then calculates: exits 0 when the calculation
// returned at once with no output.
[[maybe_unused]] void CalculateWithoutRoomForThreads() {
  alarm(60);
  test::FillSyntheticDatabase(400, 1);
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(2, 1);
  const std::vector<int16_t> source = test::SpeechLikeSamples(2 * 2048, 1);
  std::vector<int16_t> output(kOutputLimit);
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1 << 20);
  const rlimit address{limit, limit};
  if (pages == 0 || setrlimit(RLIMIT_AS, &address) != 0) std::_Exit(4);
  int32_t length = -1;
  MB_FV_Calculate(source.data(), 2 * 2048, records.data(), 2, output.data(), length);
  std::_Exit(length == 0 ? 0 : 3);
}

TEST(SynthesisWorkersDeathTest, ProcessExitsCleanlyWhileWorkersWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(60);
        const int32_t length = RunOneCalculation();
        std::exit(length == 2 * 2048 ? 0 : 3);  // static destructors run under live workers
      },
      testing::ExitedWithCode(0), "");
}

TEST(SynthesisWorkersDeathTest, WorkersThatCannotStartEndTheCalculationAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address limit that stops thread creation also stops the sanitizer";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CalculateWithoutRoomForThreads(), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace mb

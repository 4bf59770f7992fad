// Thread creation refused by the system, as under a thread or memory limit: every operation
// that starts threads fails as its result says, reports "Could not start: " with the reason
// once, and works when it is called again. Refused from the first thread an operation starts
// and from a later one; each case runs in a fresh process, so that the count of threads
// (synthesis workers are started once per process) is the same every time.
//
// This executable's pthread_create stands in for the C library's (the engine and libstdc++
// reach it first): it forwards to the real one until the armed number of creations is used
// up, then fails with EAGAIN.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/realtime.h"
#include "engine/core/engine_state.h"
#include "tests/audio/audio_test_support.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/test_support.h"

namespace {

std::atomic<int> g_creationsAllowed{-1};  // -1: no limit

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*routine)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  int allowed = g_creationsAllowed.load();
  while (allowed > 0 && !g_creationsAllowed.compare_exchange_weak(allowed, allowed - 1)) {
  }
  if (allowed == 0) return EAGAIN;
  return real(thread, attributes, routine, argument);
}

namespace mb {
namespace {

using test::Reports;

constexpr char kRefused[] = "Could not start: Resource temporarily unavailable";

// What a child process found wrong; it exits 1 and prints the list when there is anything.
class Findings {
 public:
  void Expect(bool holds, const std::string& what) {
    if (!holds) problems_ += what + "\n";
  }
  [[noreturn]] void Exit() {
    std::fputs(problems_.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(problems_.empty() ? 0 : 1);
  }

 private:
  std::string problems_;
};

size_t StartFailures() {
  size_t count = 0;
  for (const std::string& m : Reports::Get().Messages()) {
    if (m.rfind("Could not start: ", 0) == 0) count += m == kRefused ? 1 : 100;
  }
  return count;
}

// A run that plays a block and stops; true when it ran.
bool RealTimeRun() {
  mb_sub_003(false);
  const bool started = mb_sub_005();
  if (started) EXPECT_TRUE(test::WaitFor([] { return mb_sub_080() > 0; }, std::chrono::seconds(60), "a played block"));
  mb_sub_004();
  MB_RealTime_Join();
  return started && mb_sub_080() > 0 && !mb_sub_005();
}

std::vector<int16_t> g_source;

bool Translation() {
  std::copy(g_source.begin(), g_source.end(), SVSamples);
  SVSampleCount = static_cast<int32_t>(g_source.size());
  mb_sub_010(1);
  mb_sub_011();
  return FVSampleCount > 0;
}

std::vector<int16_t> g_voice;

// The database's records by position.
std::vector<std::vector<uint8_t>> RecordsByPosition() {
  std::vector<std::vector<uint8_t>> records;
  for (int32_t r = 0; r < TVSpectraCount; ++r) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&TVSpectra[r]);
    records.emplace_back(bytes, bytes + sizeof(SpectrumRecord));
  }
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return reinterpret_cast<const SpectrumRecord*>(a.data())->sampleOffset <
           reinterpret_cast<const SpectrumRecord*>(b.data())->sampleOffset;
  });
  return records;
}

bool Build() {
  std::copy(g_voice.begin(), g_voice.end(), TVSamples);  // as mb_sub_093 reads it again
  TVSampleCount = static_cast<int32_t>(g_voice.size());
  mb_sub_050();
  return mb_sub_046(true, true);
}

struct Case {
  const char* name;
  std::function<bool()> run;
  int allowed;  // threads the operation may create before the refusals begin
};

class ThreadStartFaults : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Fails once with the refusal armed, then runs again unarmed, and compares the second result
// with a third, clean run: the failed call left nothing behind.
TEST_P(ThreadStartFaults, FailsCleanlyReportsOnceAndWorksAgain) {
  const Case c = GetParam();
  EXPECT_EXIT(
      {
        Findings findings;
        test::BuildSmallDatabase();
        g_voice = test::SpeechLikeSamples(3 * 44100, 1);
        g_source = test::SpeechLikeSamples(12 * 2048 + 300, 2, 15000);
        wave::virtual_audio::Use(test::ImmediateDevices(test::SpeechLikeSamples(20 * 16384, 3)));
        Reports::Get().Attach();
        g_creationsAllowed.store(c.allowed);
        findings.Expect(!c.run(), "the refused call reported success");
        g_creationsAllowed.store(-1);
        findings.Expect(!mb_sub_005(), "real time still shows as running");
        findings.Expect(StartFailures() == 1, "not exactly one \"" + std::string(kRefused) + "\"");
        findings.Expect(c.run(), "the call failed again once threads could be made");
        const std::vector<int16_t> again(FVSamples, FVSamples + FVSampleCount);
        const std::vector<std::vector<uint8_t>> database = RecordsByPosition();
        findings.Expect(c.run(), "a third call failed");
        findings.Expect(again == std::vector<int16_t>(FVSamples, FVSamples + FVSampleCount),
                        "the translation after the failure differs");
        findings.Expect(database == RecordsByPosition(), "the database after the failure differs");
        findings.Exit();
      },
      testing::ExitedWithCode(0), "");
}

// Real time starts the eight synthesis workers (on its first run), then the processing,
// playback and capture threads; a translation the eight workers; a build the high-pass
// filter's helper, then its eight workers.
INSTANTIATE_TEST_SUITE_P(
    EveryThreadStart, ThreadStartFaults,
    testing::Values(Case{"RealTimeFirstWorker", RealTimeRun, 0},
                    Case{"RealTimeFifthWorker", RealTimeRun, 4},
                    Case{"RealTimeProcessing", RealTimeRun, 8},
                    Case{"RealTimePlayback", RealTimeRun, 9},
                    Case{"RealTimeCapture", RealTimeRun, 10},
                    Case{"TranslationFirstWorker", Translation, 0},
                    Case{"TranslationSixthWorker", Translation, 5},
                    Case{"BuildFirstThread", Build, 0},
                    Case{"BuildFourthWorker", Build, 4}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The filters' helper thread only shares out work: refused, the filter runs on the calling
// thread alone with the same result, and a database load succeeds without a report.
TEST(FilterHelperThread, RefusedTheLoadRunsOnOneThreadWithTheSameResult) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Findings findings;
        test::TempDir dir;
        test::BuildSmallDatabase();
        const std::u16string base = test::U16(dir.File("voice.mbtv"));
        findings.Expect(mb_sub_020(base.c_str(), nullptr), "the database was not saved");
        const std::vector<int16_t> filtered(TVFilteredSamples, TVFilteredSamples + TVSampleCount);
        Reports::Get().Attach();
        mb_sub_050();
        std::fill(TVFilteredSamples, TVFilteredSamples + TVSampleCount, int16_t{0});
        g_creationsAllowed.store(0);
        findings.Expect(mb_sub_002(base.c_str(), nullptr), "the load failed");
        g_creationsAllowed.store(-1);
        findings.Expect(filtered == std::vector<int16_t>(TVFilteredSamples, TVFilteredSamples + TVSampleCount),
                        "the low-passed voice differs");
        findings.Expect(StartFailures() == 0, "a failure was reported");
        findings.Exit();
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace mb

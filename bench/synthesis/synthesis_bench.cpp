// Speed of the synthesis search and translation on a full database, with ratios against
// peers measured in the same run:
//   search per source record at quality 1, in batches of 1, 8 (a real-time block) and 16 (as a
//   translation searches) records bounded in one pass
//                                           vs  a brute-force L1 scan (prefetch, 2 threads)
//                                           vs  the plain scalar search of the test oracle
//   translation of a 116 s source at quality 1 and 10
//   one real-time block (level, analysis, calculation) at qualities 1, 10, 30, 100: p50 / p99
//
// Database: MB_BENCH_VOICE (a WAV, e.g. the default voice), else a synthetic 580 s voice; the
// built database is cached as $TMPDIR/mimicbox-bench.mbtv.*. Source: MB_BENCH_SOURCE (a WAV
// of up to 116 s), else a synthetic one. MB_BENCH_SIMD=avx2 or portable: a lower kernel level.
#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/level.h"
#include "engine/analysis/source_analysis.h"
#include "engine/core/engine_state.h"
#include "engine/dsp/simd_level.h"
#include "engine/dsp/simd_target.h"
#include "engine/files/wav_file.h"
#include "engine/synthesis/band_distance.h"
#include "engine/synthesis/calculate.h"
#include "engine/synthesis/equaliser.h"
#include "engine/synthesis/synthesis_state.h"
#include "engine/synthesis/synthesis_workers.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/signals.h"
#include "tests/synthesis/reference_synthesis.h"
#include "tests/synthesis/synthetic_voice.h"

namespace {

using namespace mb;
using Clock = std::chrono::steady_clock;

std::vector<int16_t> gSource;
std::vector<SpectrumRecord> gSourceRecords;
std::map<std::string, double> gMillis;  // figure name → milliseconds

// Processor time of the whole process (all threads), in milliseconds: on a shared machine
// this says more about the work done than the wall time does.
double ProcessMillis() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Wall and process time of the loop of `state`, per iteration, stored under `name`.
class Timing {
 public:
  explicit Timing(std::string name) : name_(std::move(name)) {}
  ~Timing() {
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    gMillis[name_] = wall / std::max<int64_t>(count_, 1);
    gMillis[name_ + " (cpu, all threads)"] = (ProcessMillis() - cpu_) / std::max<int64_t>(count_, 1);
  }
  void Count(int64_t n = 1) { count_ += n; }

 private:
  std::string name_;
  Clock::time_point start_ = Clock::now();
  double cpu_ = ProcessMillis();
  int64_t count_ = 0;
};

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void PrepareDatabase() {
  mb_sub_001(nullptr, nullptr);
  const std::string base =
      (std::filesystem::temp_directory_path() / "mimicbox-bench.mbtv").string();
  mb_sub_050();
  if (mb_sub_002(U16(base).c_str(), nullptr)) return;
  const char* voice = std::getenv("MB_BENCH_VOICE");
  if (voice == nullptr || !mb_sub_093(U16(voice).c_str())) {
    const std::vector<int16_t> wave = test::SpeechLikeSamples(25'598'976, 1);
    std::copy(wave.begin(), wave.end(), TVSamples);
    TVSampleCount = static_cast<int32_t>(wave.size());
  }
  mb_sub_046(true, true);
  mb_sub_020(U16(base).c_str(), nullptr);
}

void PrepareSource() {
  gSource.assign(5'115'600, 0);
  int32_t count = 0;
  const char* path = std::getenv("MB_BENCH_SOURCE");
  if (path == nullptr || !MB_ReadWAV(gSource.data(), count, path, 5'115'600) || count < 16384) {
    gSource = test::SpeechLikeSamples(5'115'600, 9);
    count = static_cast<int32_t>(gSource.size());
  }
  gSource.resize(count);
  MB_NormaliseLevel(gSource.data(), count, kSVMinimumPeak);
  gSourceRecords.resize(kSVSpectraCapacity);
  int32_t records = 0;
  MB_SV_GetSpectra(gSource.data(), count, gSourceRecords.data(), records);
  gSourceRecords.resize(records);
}

// Source records spread over the source, skipping silence.
const SpectrumRecord& SourceRecord(int64_t i) {
  return gSourceRecords[(i * 37 + 11) % gSourceRecords.size()];
}

// Searches `count` source records from the `next`-th on at quality 1, the database bounded
// once for all of them, as the calculation does.
void SearchBatch(int64_t& next, int32_t count) {
  double gains[8];
  MB_FV_TakeGains(gains);
  BatchCount = count;
  for (int32_t r = 0; r < count; ++r) MB_FV_WeightRecord(SourceRecord(next++), gains, BatchSources[r]);
  MB_FV_BoundBatch(1, 0);
  for (int32_t r = 0; r < count; ++r) MB_FV_SearchBatchRecord(r, 1, 0);
}

void BM_Search_Engine(benchmark::State& state) {
  const int32_t batch = static_cast<int32_t>(state.range(0));
  mb_sub_010(1);
  MB_FV_StartWorkers();
  LastMatchIndex = -1;
  MatchContext.matchBandCount = TVSpectra[0].bandCount;
  MB_FV_RefreshSearchIndex();
  int64_t next = 0;
  Timing timing("search engine, batches of " + std::to_string(batch));
  for (auto _ : state) {
    SearchBatch(next, batch);
    timing.Count(batch);
  }
  state.counters["records"] = TVSpectraCount;
}

MB_SIMD_TARGET_BEGIN("avx2")

uint32_t L1(const uint16_t* a, const uint16_t* b) {
  __m256i sum = _mm256_setzero_si256();
  for (int32_t h = 0; h < 2; ++h) {
    for (int32_t k = 0; k < 560; k += 16) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + h * 600 + k));
      const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + h * 600 + k));
      const __m256i d = _mm256_or_si256(_mm256_subs_epu16(x, y), _mm256_subs_epu16(y, x));
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_srli_epi16(d, 1), _mm256_set1_epi16(1)));
    }
  }
  alignas(32) uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
  uint32_t total = 0;
  for (uint32_t v : lanes) total += v;
  for (int32_t h = 0; h < 2; ++h)
    for (int32_t k = 560; k < 564; ++k) total += std::abs(a[h * 600 + k] - b[h * 600 + k]) / 2;
  return total;
}

MB_SIMD_TARGET_END

// The peer: every record, all 2 × 564 bands, plain L1 (halved to stay in 16 bits), two threads
// with software prefetch.
int32_t BruteForceScan(const uint16_t* source) {
  const int32_t n = TVSpectraCount;
  uint32_t best[2] = {UINT32_MAX, UINT32_MAX};
  int32_t found[2] = {-1, -1};
  auto scan = [&](int32_t part) {
    const int32_t lo = part * n / 2, hi = (part + 1) * n / 2;
    for (int32_t r = lo; r < hi; ++r) {
      const char* ahead = reinterpret_cast<const char*>(&TVSpectra[std::min(r + 4, n - 1)]);
      for (int32_t line = 0; line < 38; ++line) __builtin_prefetch(ahead + 64 * line, 0, 0);
      const uint32_t d = L1(source, TVSpectra[r].bands);
      if (d < best[part]) {
        best[part] = d;
        found[part] = r;
      }
    }
  };
  std::thread other(scan, 1);
  scan(0);
  other.join();
  return best[0] <= best[1] ? found[0] : found[1];
}

void BM_Search_BruteForceL1Peer(benchmark::State& state) {
  int64_t i = 0;
  Timing timing("search brute-force L1");
  for (auto _ : state) {
    benchmark::DoNotOptimize(BruteForceScan(SourceRecord(i++).bands));
    timing.Count();
  }
}

void BM_Search_ScalarOracle(benchmark::State& state) {
  int64_t i = 0;
  Timing timing("search scalar oracle");
  for (auto _ : state) {
    timing.Count();
    double gains[8];
    MB_FV_TakeGains(gains);
    uint16_t source[2 * kHalfStride];
    MB_FV_WeightRecord(SourceRecord(i++), gains, source);
    for (int32_t w = 0; w < kWorkerCount; ++w) {
      double error;
      int32_t index;
      test::ReferenceWorkerSearch(w, source, kBandsPerFrame, 0, -1, error, index);
      benchmark::DoNotOptimize(index);
    }
  }
}

void BM_Translate116s(benchmark::State& state) {
  const int32_t quality = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    std::copy(gSource.begin(), gSource.end(), SVSamples);
    SVSampleCount = static_cast<int32_t>(gSource.size());
    mb_sub_010(quality);
    Timing timing("translate 116 s, quality " + std::to_string(quality));
    mb_sub_011();
    timing.Count();
  }
  state.counters["seconds_of_source"] = gSource.size() / 44100.0;
}

void BM_RealTimeBlock(benchmark::State& state) {
  const int32_t quality = static_cast<int32_t>(state.range(0));
  mb_sub_010(quality);
  std::vector<int16_t> block(16384), output(16384 + 5000);
  std::vector<double> millis;
  int64_t position = 0;
  MB_ResetJoiningState();
  for (auto _ : state) {
    position = (position + 16384) % (static_cast<int64_t>(gSource.size()) - 16384);
    std::copy_n(gSource.begin() + position, 16384, block.begin());
    const auto start = Clock::now();
    int32_t length = 0;
    MB_FV_TranslateSamples(block.data(), 16384, output.data(), length);
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(millis.begin(), millis.end());
  const double p50 = millis[millis.size() / 2];
  const double p99 = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
  state.counters["p50_ms"] = p50;
  state.counters["p99_ms"] = p99;
  gMillis["real-time block p50, quality " + std::to_string(quality)] = p50;
  gMillis["real-time block p99, quality " + std::to_string(quality)] = p99;
}

BENCHMARK(BM_Search_Engine)->Arg(1)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Search_BruteForceL1Peer)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Search_ScalarOracle)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Translate116s)->Arg(1)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RealTimeBlock)->Arg(1)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTimeBlock)->Arg(10)->Arg(30)->Arg(100)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // MB_BENCH_SIMD=avx512, avx2 or portable measures a processor without VBMI, without AVX-512
  // or without AVX2.
  if (const char* simd = std::getenv("MB_BENCH_SIMD")) {
    const std::string wanted = simd;
    if (wanted == "avx512") MB_SetSimdLevelForTesting(SimdLevel::kAVX512);
    if (wanted == "avx2") MB_SetSimdLevelForTesting(SimdLevel::kAVX2);
    if (wanted == "portable") MB_SetSimdLevelForTesting(SimdLevel::kPortable);
  }
  PrepareDatabase();
  PrepareSource();
  const SimdLevel level = MB_ActiveSimdLevel();
  static constexpr const char* kLevelNames[] = {"scalar", "AVX2", "AVX-512", "AVX-512 VBMI"};
  std::printf("kernel: %s\n", kLevelNames[static_cast<int>(level)]);
  std::printf("database: %d records, %d samples; source: %zu samples, %zu records\n",
              TVSpectraCount, TVSampleCount, gSource.size(), gSourceRecords.size());
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nfigures (ms):\n");
  for (const auto& [name, ms] : gMillis) std::printf("  %-40s %10.2f\n", name.c_str(), ms);
  auto ratio = [](const char* a, const char* b) {
    if (gMillis.count(a) && gMillis.count(b))
      std::printf("  %s / %s = %.3f\n", a, b, gMillis[a] / gMillis[b]);
  };
  std::printf("ratios (same run):\n");
  for (const char* batch : {"1", "8", "16"}) {
    const std::string engine = std::string("search engine, batches of ") + batch;
    ratio(engine.c_str(), "search brute-force L1");
    ratio((engine + " (cpu, all threads)").c_str(), "search brute-force L1 (cpu, all threads)");
  }
  ratio("search scalar oracle", "search engine, batches of 16");
  return 0;
}

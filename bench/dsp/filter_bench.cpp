// The two filters at each instruction-set level against their literal references, on the
// same speech-like voice.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/ratio_main.h"
#include "engine/dsp/high_pass.h"
#include "engine/dsp/low_pass.h"
#include "engine/dsp/simd_level.h"
#include "tests/support/signals.h"
#include "tests/dsp/oracle/filter_oracle.h"

namespace mb {
namespace {

// 1 << 21 is 2,097,152 samples per pass. SetItemsProcessed multiplies by this count, so items per
// second reads as samples per second.
constexpr int32_t kSamples = 1 << 21;

// Built on the first call and kept in a function-local static. Each benchmark calls it before its
// timed loop, so building the voice is never timed, and every filter and oracle runs on identical
// samples.
const std::vector<int16_t>& Voice() {
  static const std::vector<int16_t> voice = test::SpeechLikeSamples(kSamples, 11);
  return voice;
}

// range(0) is read as a SimdLevel. A level above what this processor supports ends the benchmark
// with an error before timing. Otherwise the level is forced before the loop, so every iteration
// runs at it.
bool UseLevel(benchmark::State& state) {
  const auto level = static_cast<SimdLevel>(state.range(0));
  if (level > MB_SupportedSimdLevel()) {
    state.SkipWithError("not supported here");
    return false;
  }
  MB_SetSimdLevelForTesting(level);
  return true;
}

// The same 50 is passed to the oracle below, so the engine filter and its reference do the same
// work.
void BM_HighPass50(benchmark::State& state) {
  if (!UseLevel(state)) return;
  std::vector<int16_t> out(kSamples);
  const std::vector<int16_t>& voice = Voice();  // made before the timing
  for (auto _ : state) {
    MB_HighPass(voice.data(), kSamples, out.data(), 50, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
// Args 0, 1 and 2 give the run names BM_HighPass50/0, /1 and /2, which the ratio pairs in main
// name.
BENCHMARK(BM_HighPass50)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// There is no level argument and no UseLevel call: a single run serves as the reference for all
// three levels.
void BM_HighPass50Oracle(benchmark::State& state) {
  std::vector<int16_t> out(kSamples);
  const std::vector<int16_t>& voice = Voice();  // made before the timing
  for (auto _ : state) {
    oracle::HighPass(voice.data(), kSamples, out.data(), 50);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_HighPass50Oracle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_LowPass(benchmark::State& state) {
  if (!UseLevel(state)) return;
  std::vector<int16_t> out(kSamples);
  const std::vector<int16_t>& voice = Voice();  // made before the timing
  for (auto _ : state) {
    MB_TV_LowPass(voice.data(), kSamples, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_LowPass)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_LowPassOracle(benchmark::State& state) {
  std::vector<int16_t> out(kSamples);
  const std::vector<int16_t>& voice = Voice();  // made before the timing
  for (auto _ : state) {
    oracle::LowPass(voice.data(), kSamples, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_LowPassOracle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace mb

// Each pair divides the oracle's time by one level's time, so 4.0 means that level ran four times
// faster than the reference. A level skipped for lack of support records no iteration time, so its
// pair prints nothing.
int main(int argc, char** argv) {
  return mb::bench::RunWithRatios(argc, argv,
                                  {{"BM_HighPass50Oracle", "BM_HighPass50/2"},
                                   {"BM_HighPass50Oracle", "BM_HighPass50/1"},
                                   {"BM_HighPass50Oracle", "BM_HighPass50/0"},
                                   {"BM_LowPassOracle", "BM_LowPass/2"},
                                   {"BM_LowPassOracle", "BM_LowPass/1"},
                                   {"BM_LowPassOracle", "BM_LowPass/0"}});
}

// Frame analysis: the engine's kernel at each instruction-set level, the literal reference,
// and FFTW with vectorised window, magnitudes and bands, on the same speech-like frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/analysis/fftw_peer.h"
#include "bench/support/ratio_main.h"
#include "engine/analysis/frame_spectrum.h"
#include "engine/dsp/simd_level.h"
#include "tests/analysis/oracle/frame_oracle.h"
#include "tests/support/signals.h"

namespace mb {
namespace {

// Times the analysis of 512 frames, 96 samples apart, of one speech-like signal three ways: the
// engine's kernel at instruction-set levels 0, 1 and 2, the literal reference, and the FFTW peer.
// Each frame overwrites the first half of one reused record. After the runs, main prints the
// reference's real time over each level's, and levels 2 and 1 over FFTW's.
constexpr int32_t kFrames = 512;
constexpr int32_t kStep = 96;

// Sized so the last frame, which starts at 511 × 96 = 49056, still has its 2048 samples: it ends
// at 51104 of 53248.
const std::vector<int16_t>& Voice() {
  static const std::vector<int16_t> voice = test::SpeechLikeSamples(kFrames * kStep + 4096, 7);
  return voice;
}

void BM_FrameKernel(benchmark::State& state) {
  const auto level = static_cast<SimdLevel>(state.range(0));
  // A level above what this processor supports is skipped before any level is forced.
  if (level > MB_SupportedSimdLevel()) {
    state.SkipWithError("not supported here");
    return;
  }
  MB_SetSimdLevelForTesting(level);
  auto work = std::make_unique<FrameWork>();
  SpectrumRecord record{};
  const std::vector<int16_t>& voice = Voice();  // made before the timing
  for (auto _ : state) {
    for (int32_t f = 0; f < kFrames; ++f)
      MB_GetFrameBands(voice.data() + f * kStep, 2048, record, 0, *work);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  // Restores the supported level, so benchmarks run later in this process do not keep the forced
  // one.
  MB_SetSimdLevelForTesting(MB_SupportedSimdLevel());
}
BENCHMARK(BM_FrameKernel)->Arg(0)->Arg(1)->Arg(2);

void BM_FrameOracle(benchmark::State& state) {
  auto work = std::make_unique<oracle::FrameWork>();
  SpectrumRecord record{};
  const std::vector<int16_t>& voice = Voice();  // made before the timing
  for (auto _ : state) {
    for (int32_t f = 0; f < kFrames; ++f)
      oracle::GetFrameBands(voice.data() + f * kStep, 2048, record, 0, *work);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FrameOracle);

void BM_FramePeerFftw(benchmark::State& state) {
  // The peer, and with it its FFTW planning, is made outside the timed loop; bands holds the 512
  // bins plus 52 folded bands that FrameBands writes.
  bench::FftwPeer peer;
  uint16_t bands[564];
  const std::vector<int16_t>& voice = Voice();  // made before the timing
  for (auto _ : state) {
    for (int32_t f = 0; f < kFrames; ++f) peer.FrameBands(voice.data() + f * kStep, bands);
    benchmark::DoNotOptimize(bands);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FramePeerFftw);

}  // namespace
}  // namespace mb

int main(int argc, char** argv) {
  return mb::bench::RunWithRatios(argc, argv,
                                  {{"BM_FrameOracle", "BM_FrameKernel/2"},
                                   {"BM_FrameOracle", "BM_FrameKernel/1"},
                                   {"BM_FrameOracle", "BM_FrameKernel/0"},
                                   {"BM_FrameKernel/2", "BM_FramePeerFftw"},
                                   {"BM_FrameKernel/1", "BM_FramePeerFftw"}});
}

// The whole target-voice database build (mb_sub_093 + mb_sub_046) of a 580-second speech-like
// voice, the same build through the literal reference kernels and with FFTW doing the frame
// transforms (the peer the build is judged against), and the load (mb_sub_002,
// including the low-pass) of the stored database: warm in this process, and in a fresh process
// (a child per run, its buffers untouched) against the floor of reading the same parts from
// the page cache. Reports the peak resident size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/analysis/fftw_peer.h"
#include "bench/support/ratio_main.h"
#include "engine/analysis/database_build.h"
#include "engine/analysis/level.h"
#include "engine/core/engine_state.h"
#include "engine/dsp/high_pass.h"
#include "engine/dsp/low_pass.h"
#include "engine/files/wav_file.h"
#include "mimicbox/mb_engine.h"
#include "tests/analysis/oracle/frame_oracle.h"
#include "tests/support/signals.h"
#include "tests/dsp/oracle/filter_oracle.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

constexpr int32_t kVoiceSamples = 25'600'000;

void IgnoreMessage(const char*) {}
void IgnoreProgress(int32_t, int32_t, const char*) {}

// Ten seconds of speech-like sound, repeated with changing level and fresh noise.
struct StoredVoice {
  test::TempDir dir;
  std::string wav = dir.File("VoiceToImitate.wav");
  std::string database = dir.File("voice.mbtv");

  StoredVoice() {
    mb_sub_001(IgnoreMessage, IgnoreProgress);
    const std::vector<int16_t> tenSeconds = test::SpeechLikeSamples(441'000, 21);
    std::vector<int16_t> voice(kVoiceSamples);
    test::Lcg noise(5);
    for (int32_t i = 0; i < kVoiceSamples; ++i) {
      const double gain = 0.55 + 0.4 * ((i / 441'000) % 7) / 6.0;
      const int32_t v = static_cast<int32_t>(tenSeconds[i % 441'000] * gain) +
                        (static_cast<int32_t>(noise.Next() >> 24) - 128);
      voice[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
    MB_WriteWAV(voice.data(), kVoiceSamples, wav);
  }
};

StoredVoice& Voice() {
  static StoredVoice voice;
  return voice;
}

bool ReadVoice() {
  mb_sub_050();
  return mb_sub_093(test::U16(Voice().wav).c_str());
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The build's record loop: eight threads over the slices, each record at the place the
// engine's plan gives it, its two frames made by `frameBands(worker, frame, room, record, half)`.
template <typename FrameBands>
void CutRecords(FrameBands frameBands) {
  TVSpectraCount = MB_TV_PlanSlices(TVSampleCount);
  std::vector<std::thread> workers;
  for (int32_t k = 0; k < 8; ++k) {
    workers.emplace_back([&, k] {
      const TVWorkerParam& slice = TVWorkerParams[k];
      const int32_t L = slice.sampleCount;
      for (int32_t i = 0; i < slice.recordCount; ++i) {
        const int32_t p = 96 * i;
        SpectrumRecord& record = TVSpectra[slice.firstRecord + i];
        frameBands(k, slice.samples + p, L - p, record, 0);
        frameBands(k, slice.samples + p + 512, L - p - 512, record, 1);
        record.sampleOffset = slice.baseOffset + p;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
}

// mb_sub_046's steps with the literal kernels: high-pass, levelling, shaping, the records,
// low-pass.
void ReferenceBuild() {
  const int32_t n = TVSampleCount;
  std::vector<int16_t> scratch(n);
  oracle::HighPass(TVSamples, n, scratch.data(), 50);
  std::copy(scratch.begin(), scratch.end(), TVSamples);
  MB_NormaliseLevel(TVSamples, n, 1024);
  MB_TV_Shape(true, true);
  std::vector<std::unique_ptr<oracle::FrameWork>> work;
  for (int32_t k = 0; k < 8; ++k) work.push_back(std::make_unique<oracle::FrameWork>());
  CutRecords([&](int32_t k, const int16_t* frame, int32_t room, SpectrumRecord& record, int32_t half) {
    oracle::GetFrameBands(frame, room, record, half, *work[k]);
  });
  oracle::LowPass(TVSamples, n, TVFilteredSamples);
}

// The peer of the whole build: the engine's filters, levelling and shaping, the records' frames
// transformed by FFTW (the frames never run past the voice here, so no short frame arises).
void FftwPeerBuild() {
  MB_TV_HighPass();
  MB_NormaliseLevel(TVSamples, TVSampleCount, 1024);
  MB_TV_Shape(true, true);
  std::vector<std::unique_ptr<bench::FftwPeer>> peers;  // FFTW plans are made on one thread
  for (int32_t k = 0; k < 8; ++k) peers.push_back(std::make_unique<bench::FftwPeer>());
  CutRecords([&](int32_t k, const int16_t* frame, int32_t, SpectrumRecord& record, int32_t half) {
    peers[k]->FrameBands(frame, record.bands + half * kHalfStride);
  });
  for (int32_t r = 0; r < TVSpectraCount; ++r) TVSpectra[r].bandCount = kBandsPerFrame;
  MB_TV_LowPass(TVSamples, TVSampleCount, TVFilteredSamples);
}

// Times `build` after reading the voice. With `warm` an untimed build has faulted the buffers
// in first: the engine's build and its peer are timed so, so that neither pays for fresh
// memory the other does not.
template <typename Build>
void TimeBuild(benchmark::State& state, bool warm, Build build) {
  Voice();
  if (warm && ReadVoice()) build();
  for (auto _ : state) {
    if (!ReadVoice()) state.SkipWithError("read failed");
    build();
  }
  state.counters["records"] = TVSpectraCount;
}

void BM_DatabaseBuild(benchmark::State& state) {
  TimeBuild(state, true, [&] {
    if (!mb_sub_046(true, true)) state.SkipWithError("build failed");
  });
  state.counters["peak_resident_MiB"] = PeakResidentKiB() / 1024.0;
}
BENCHMARK(BM_DatabaseBuild)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

void BM_DatabaseBuildReference(benchmark::State& state) { TimeBuild(state, false, ReferenceBuild); }
BENCHMARK(BM_DatabaseBuildReference)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

void BM_DatabaseBuildFftwPeer(benchmark::State& state) { TimeBuild(state, true, FftwPeerBuild); }
BENCHMARK(BM_DatabaseBuildFftwPeer)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

// Builds and stores the database once; false if that failed.
bool StoredDatabase() {
  static const bool stored = [] {
    const std::u16string base = test::U16(Voice().database);
    return ReadVoice() && mb_sub_046(true, true) && mb_sub_020(base.c_str(), u"");
  }();
  return stored;
}

void BM_DatabaseLoad(benchmark::State& state) {
  const std::u16string base = test::U16(Voice().database);
  if (!StoredDatabase()) {
    state.SkipWithError("could not make the database");
    return;
  }
  mb_sub_050();
  mb_sub_002(base.c_str(), u"");  // brings the files into the page cache
  for (auto _ : state) {
    mb_sub_050();
    if (!mb_sub_002(base.c_str(), u"")) state.SkipWithError("load failed");
  }
  state.counters["records"] = TVSpectraCount;
  state.counters["peak_resident_MiB"] = PeakResidentKiB() / 1024.0;
}
BENCHMARK(BM_DatabaseLoad)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

constexpr char kLoadChild[] = "--load-child";

double ProcessCpuMillis() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// In the child: loads the database at `base` into a fresh engine and prints the milliseconds
// mb_sub_002 took, wall and processor time of all threads.
int LoadInThisProcess(const char* base) {
  mb_sub_001(IgnoreMessage, IgnoreProgress);
  const double cpu = ProcessCpuMillis();
  const auto start = std::chrono::steady_clock::now();
  const bool loaded = mb_sub_002(test::U16(base).c_str(), u"");
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("%.3f %.3f\n", took.count(), ProcessCpuMillis() - cpu);
  return loaded ? 0 : 1;
}

struct ChildLoad {
  double seconds = -1;  // negative: the load failed
  double cpuMillis = 0;
};

// Runs this program as a load child and takes its figures.
ChildLoad LoadInFreshProcess() {
  const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " +
                              kLoadChild + " '" + Voice().database + "'";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return {};
  ChildLoad load;
  double millis = -1;
  if (std::fscanf(child, "%lf %lf", &millis, &load.cpuMillis) == 2) load.seconds = millis / 1e3;
  if (pclose(child) != 0) load.seconds = -1;
  return load;
}

void BM_DatabaseLoadFreshProcess(benchmark::State& state) {
  if (!StoredDatabase() || LoadInFreshProcess().seconds < 0) {  // the first fills the page cache
    state.SkipWithError("could not make or load the database");
    return;
  }
  double cpuMillis = 0;
  for (auto _ : state) {
    const ChildLoad load = LoadInFreshProcess();
    if (load.seconds < 0) state.SkipWithError("load failed");
    state.SetIterationTime(std::max(load.seconds, 0.0));
    cpuMillis += load.cpuMillis;
  }
  state.counters["child_cpu_ms"] = cpuMillis / std::max<int64_t>(state.iterations(), 1);
}
BENCHMARK(BM_DatabaseLoadFreshProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The floor: the same four parts read from the page cache into one reused buffer.
void BM_DatabasePartsFromPageCache(benchmark::State& state) {
  if (!StoredDatabase()) {
    state.SkipWithError("could not make the database");
    return;
  }
  constexpr size_t kBuffer = size_t{4} << 20;
  const auto buffer = std::make_unique<char[]>(kBuffer);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t k = 0; k < 4; ++k) {
      const int fd = open((Voice().database + "." + std::to_string(k)).c_str(), O_RDONLY);
      while (fd >= 0 && read(fd, buffer.get(), kBuffer) > 0) {
      }
      if (fd >= 0) close(fd);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_DatabasePartsFromPageCache)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
}  // namespace mb

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], mb::kLoadChild) == 0) return mb::LoadInThisProcess(argv[2]);
  return mb::bench::RunWithRatios(argc, argv,
                                  {{"BM_DatabaseBuildReference", "BM_DatabaseBuild"},
                                   {"BM_DatabaseBuild", "BM_DatabaseBuildFftwPeer"},
                                   {"BM_DatabaseLoadFreshProcess", "BM_DatabasePartsFromPageCache"}});
}

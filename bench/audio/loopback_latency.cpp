// Delays of real-time imitation through a real sound server, measured on a private PulseAudio
// daemon with a null sink (the same one the loopback tests start):
//   device round trip  the engine plays a click into the sink and records it from the sink's
//                      monitor: from the click's block starting to play (queued, plus the
//                      blocks queued before it) to the click arriving
//   hand-on per block  in a real-time run on a full database: from a captured block being
//                      taken to its translation being queued for playing (p50 / p99), the
//                      real-time pipeline's own share; printed against the block's 371.5 ms
//   capture to sound   one block of capture + hand-on p50 + device round trip
// Database: $TMPDIR/mimicbox-bench.mbtv when the synthesis benchmark has cached one, else a
// synthetic full database. Quality: MB_BENCH_QUALITY (default 30).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/synthesis/synthetic_voice.h"

namespace {

using namespace mb;
using Clock = std::chrono::steady_clock;

struct Report {
  std::string tag;
  int32_t done;
  Clock::time_point at;
};

std::mutex gLock;
std::vector<Report> gReports;

void OnProgress(int32_t done, int32_t, const char* tag) {
  const auto now = Clock::now();
  std::lock_guard<std::mutex> guard(gLock);
  gReports.push_back({tag, done, now});
}
void OnMessage(const char*) {}

std::vector<Report> Reports(const std::string& tag) {
  std::lock_guard<std::mutex> guard(gLock);
  std::vector<Report> out;
  for (const Report& r : gReports)
    if (r.tag == tag) out.push_back(r);
  return out;
}

void Clear() {
  std::lock_guard<std::mutex> guard(gLock);
  gReports.clear();
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void WaitFor(const std::string& tag, size_t count) {
  while (Reports(tag).size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// One click through playback, sink, monitor and capture; milliseconds, or −1 if lost.
double RoundTrip() {
  Clear();
  constexpr int32_t kClickBlock = 2;
  std::fill_n(FVSamples, 6 * kBlockSamples, int16_t{0});
  std::fill_n(FVSamples + kClickBlock * kBlockSamples, 16, int16_t{30000});
  FVSampleCount = 6 * kBlockSamples;
  std::thread recorder(mb_sub_030);
  WaitFor("MB_SV_Record", 1);
  mb_sub_013();
  mb_sub_031();
  recorder.join();

  const int16_t* found = std::find_if(SVSamples, SVSamples + SVSampleCount, [](int16_t s) { return s > 10000; });
  const int64_t p = found - SVSamples;
  if (p >= SVSampleCount) return -1;
  Clock::time_point queued{}, taken{};
  for (const Report& r : Reports("MB_FV_Play"))
    if (r.done == kClickBlock * kBlockSamples) queued = r.at;
  for (const Report& r : Reports("MB_SV_Record"))
    if (r.done == p / kBlockSamples * kBlockSamples) taken = r.at;
  // The block holding the click was complete when it was taken; the click arrived earlier
  // by the samples that followed it in that block. The first four blocks are queued at once,
  // so the click's block waited for the blocks before it to play.
  const double block = kBlockSamples * 1000.0 / kSampleRate;
  const double after = static_cast<double>(kBlockSamples - p % kBlockSamples) * 1000.0 / kSampleRate;
  return Millis(taken - queued) - after - kClickBlock * block;
}

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main() {
  const std::string dir = (std::filesystem::temp_directory_path() / "mimicbox-latency-pulse").string();
  const std::string script = MB_PULSE_SCRIPT;
  if (std::system((script + " start " + dir).c_str()) != 0) {
    std::fprintf(stderr, "could not start the PulseAudio daemon\n");
    return 1;
  }
  setenv("PULSE_SERVER", ("unix:" + dir + "/native").c_str(), 1);
  unsetenv("MIMICBOX_AUDIO");
  mb_sub_001(OnMessage, OnProgress);

  std::vector<double> trips;
  for (int i = 0; i < 5; ++i) trips.push_back(RoundTrip());
  const double trip = Percentile(trips, 0.5);
  std::printf("device round trip (play, sink, monitor, capture): median %.0f ms of", trip);
  for (double t : trips) std::printf(" %.0f", t);
  std::printf("\n");

  const std::string base = (std::filesystem::temp_directory_path() / "mimicbox-bench.mbtv").string();
  mb_sub_050();
  const std::u16string base16(base.begin(), base.end());
  if (!mb_sub_002(base16.c_str(), nullptr)) test::FillSyntheticDatabase(266'666, 1);
  const char* q = std::getenv("MB_BENCH_QUALITY");
  const int32_t quality = q != nullptr ? std::atoi(q) : 30;
  mb_sub_010(quality);
  Clear();
  mb_sub_003(false);
  std::this_thread::sleep_for(std::chrono::seconds(15));
  mb_sub_004();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::vector<Report> captured = Reports("MB_SV_Record"), played = Reports("MB_FV_Play");
  std::vector<double> handOn;
  for (size_t k = 1; k < std::min(captured.size(), played.size()); ++k)  // the first includes start-up
    handOn.push_back(Millis(played[k].at - captured[k].at));
  std::system((script + " stop " + dir).c_str());
  if (handOn.empty()) {
    std::fprintf(stderr, "the real-time run played nothing\n");
    return 1;
  }
  const double block = kBlockSamples * 1000.0 / kSampleRate;
  const double p50 = Percentile(handOn, 0.5), p99 = Percentile(handOn, 0.99);
  std::printf("hand-on per block at quality %d, %zu blocks, %d records: p50 %.1f ms (%.2f of a block), "
              "p99 %.1f ms (%.2f of a block)\n",
              quality, handOn.size(), TVSpectraCount, p50, p50 / block, p99, p99 / block);
  std::printf("capture to sound: %.0f ms (block %.0f + hand-on %.0f + round trip %.0f)\n",
              block + p50 + trip, block, p50, trip);
  return 0;
}

// The delay the virtual microphone adds: clicks written to pacat playing into "Mimicbox Voice",
// heard by parec recording "Mimicbox Microphone" (the remapped source other programs use), and
// in the same run the same through a plain null sink and its monitor ("Loop Speakers"). Both
// clients ask for 20 ms of latency; the delay is from the write of a click to its arrival in
// the recorder's pipe (median of 12), each path measured twice. A private server in a temporary
// folder: PulseAudio (pulse-server.sh), or PipeWire with MB_BENCH_SERVER=pipewire
// (pipewire-server.sh).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave/virtual_microphone.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr int kChunk = 441;  // 10 ms
constexpr int kClicks = 12;
constexpr int kChunksBetweenClicks = 40;
constexpr int16_t kHeard = 8000;

double Seconds(Clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median delay in ms from clicks played into `sink` to their arrival from `source`; -1 if none.
double Measure(const std::string& sink, const std::string& source) {
  const std::string format =
      " --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 -d ";
  FILE* recorder = popen(("exec parec" + format + source + " 2>/dev/null").c_str(), "r");
  FILE* player = popen(("exec pacat" + format + sink).c_str(), "w");
  if (recorder == nullptr || player == nullptr) return -1;

  std::vector<double> heard;
  std::atomic<bool> done{false};
  std::thread listener([&] {
    int16_t buffer[kChunk];
    bool inClick = false;
    size_t n = 0;
    while (!done.load() && (n = std::fread(buffer, 2, kChunk, recorder)) > 0) {
      const double now = Seconds(Clock::now());
      for (size_t i = 0; i < n; ++i) {
        const bool loud = buffer[i] > kHeard;
        // The sample's arrival: the chunk's, less the samples read after it.
        if (loud && !inClick) heard.push_back(now - static_cast<double>(n - i) / kRate);
        if (loud) inClick = true;
        if (!loud && buffer[i] == 0) inClick = false;
      }
    }
  });

  std::vector<double> sent;
  std::vector<int16_t> silence(kChunk, 0);
  std::vector<int16_t> click(kChunk, 0);
  std::fill_n(click.begin(), 44, int16_t{20000});
  const Clock::time_point start = Clock::now() + std::chrono::milliseconds(500);
  for (int chunk = 0; chunk < (kClicks + 1) * kChunksBetweenClicks; ++chunk) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * chunk));
    const bool isClick = chunk % kChunksBetweenClicks == kChunksBetweenClicks - 1 &&
                         chunk / kChunksBetweenClicks < kClicks;
    if (isClick) sent.push_back(Seconds(Clock::now()));
    std::fwrite((isClick ? click : silence).data(), 2, kChunk, player);
    std::fflush(player);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  pclose(player);
  done.store(true);
  listener.join();
  pclose(recorder);

  std::vector<double> delays;
  for (double t : sent) {
    const auto after = std::find_if(heard.begin(), heard.end(), [t](double h) { return h >= t; });
    if (after != heard.end() && *after - t < 1.0) delays.push_back((*after - t) * 1000);
  }
  std::printf("  %-40s %zu of %d clicks heard, median %.1f ms\n", (sink + " -> " + source).c_str(),
              delays.size(), kClicks, Median(delays));
  return delays.empty() ? -1 : Median(delays);
}

}  // namespace

int main() {
  const char* which = std::getenv("MB_BENCH_SERVER");
  const bool pipewire = which != nullptr && std::string(which) == "pipewire";
  const std::string script =
      std::string(MB_AUDIO_TEST_DIR) + (pipewire ? "/pipewire-server.sh" : "/pulse-server.sh");
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("mb-vmic-bench-" + std::to_string(getpid())))
          .string();
  if (std::system((script + " start " + dir).c_str()) != 0) return 1;
  setenv("PULSE_SERVER", ("unix:" + dir + (pipewire ? "/pulse/native" : "/native")).c_str(), 1);

  int status = 0;
  {
    mb::wave::VirtualMicrophone::Failure failure;
    std::string reason;
    auto microphone = mb::wave::VirtualMicrophone::Create(failure, reason);
    if (!microphone) {
      std::fprintf(stderr, "no virtual microphone: %s\n", reason.c_str());
      status = 1;
    } else {
      std::printf("write to arrival, %s, both clients at 20 ms:\n",
                  pipewire ? "PipeWire" : "PulseAudio");
      // Each path twice, alternately, so that a passing disturbance shows as a disagreement.
      std::vector<double> plains, virtuals;
      for (int round = 0; round < 2; ++round) {
        plains.push_back(Measure("loop", "loop.monitor"));
        virtuals.push_back(Measure(mb::wave::kVoiceSinkName, mb::wave::kMicrophoneSourceName));
      }
      const double plain = std::min(plains[0], plains[1]);
      const double virtualMic = std::min(virtuals[0], virtuals[1]);
      if (plain > 0 && virtualMic > 0)
        std::printf(
            "best of two: virtual microphone %.1f ms, plain monitor %.1f ms: adds %.1f ms (ratio "
            "%.2f)\n",
            virtualMic, plain, virtualMic - plain, virtualMic / plain);
    }
  }
  std::system((script + " stop " + dir).c_str());
  return status;
}

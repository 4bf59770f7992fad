// The delay from capture to sound of real-time imitation through a real sound server: a private
// PulseAudio daemon (the loopback tests' pulse-server.sh) with the sinks of
// tests/cli/click_loopback.h. The engine runs in this process on a full database, capturing
// rt_in's monitor and playing into rt_out; clicks played into both are recorded from rt_out's
// monitor. Measured in one run for both modes (blocks, and frames: --low-latency) at quality 1
// and 30, on the sound server's own devices (the native back end) and on PortAudio through
// ALSA's pulse plugin. Printed for each:
//   device clocks   the capture-to-sound latency as mimicbox's status line and --stats compute
//                   it (client/realtime_readout.h), median of readings every 100 ms
//   heard           the delay from each click to its translation in the recording (median)
//   breakdown       capture wait (from a block's or frame's first sample entering the capture
//                   device to its processing beginning), processing (p50), and the playback
//                   queue (the rest of the delay heard: from the end of processing to the sound)
// with the processing time's p99 and what came late: late blocks (the playback ran dry), or
// frames dropped and skipped. Database: $TMPDIR/mimicbox-bench.mbtv when the synthesis
// benchmark has cached one, else a synthetic full database. MB_BENCH_QUALITY=N measures only
// quality N; MB_BENCH_SECONDS the length of each run (default 16); MB_BENCH_MODE=blocks|frames
// and MB_BENCH_BACKEND=native|portaudio measure only that one. Runs for about 3 minutes.
// MB_BENCH_MONITOR=1 gives each run a monitor (mbx_realtime_set_monitor, at 100 %) on a fourth
// sink that the clicks also reach, recorded beside rt_out, and prints its delay heard against
// the output's in the same run; on the sound server's own devices only (PortAudio's ALSA plugin
// cannot name the sink).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/realtime_readout.h"
#include "engine/core/engine_state.h"
#include "engine/audio/realtime.h"
#include "mimicbox/mb_engine.h"
#include "mimicbox/mb_extensions.h"
#include "mimicbox/mb_reports.h"
#include "platform/wave/backend.h"
#include "tests/cli/click_loopback.h"
#include "tests/synthesis/synthetic_voice.h"

namespace {

using namespace mb;

// The timers of the run under way; replaced only between runs, while no engine thread reports.
client::BlockTimer* gBlocks = nullptr;

// When each block (or frame) began to be processed, against when its first sample entered the
// capture device: the capture wait. Fed from the progress callback on the processing thread.
struct CaptureWait {
  int32_t unit = kBlockSamples;
  bool inBlock = false;
  int64_t started = 0;  // blocks or frames whose processing began
  std::vector<double> waits;
  std::mutex lock;

  void Report(int32_t done, int32_t total, const char* tag) {
    std::lock_guard<std::mutex> guard(lock);
    if (std::strcmp(tag, MB_TAG_SV_GET_SPECTRA) == 0 && !inBlock) {
      inBlock = true;
      const wave::DeviceClock capture = wave::CurrentClock(wave::Direction::Capture);
      int64_t skipped = 0;
      mbx_realtime_counts(nullptr, &skipped, nullptr);
      const int64_t first = (started + skipped) * unit;
      ++started;
      if (capture.valid && started > 2)
        waits.push_back(client::SteadyNow() - (capture.seconds - static_cast<double>(capture.frames - 1 - first) / kSampleRate));
    } else if (std::strcmp(tag, MB_TAG_FV_CALCULATE) == 0 && done >= total && total > 0) {
      inBlock = false;
    }
  }
};
CaptureWait* gWait = nullptr;

void OnProgress(int32_t done, int32_t total, const char* tag) {
  if (gBlocks != nullptr) gBlocks->Report(done, total, tag, client::SteadyNow());  // none while loading
  if (gWait != nullptr) gWait->Report(done, total, tag);
}
void OnMessage(const char*) {}

double Median(std::vector<double> values) { return client::Percentile(std::move(values), 0.5); }

struct Figures {
  double heard = 0;
  double clocks = 0;
};

// The delay heard from each click to its translation in the WAV file `path` (median); 0 when
// none was found.
double HeardDelay(const std::string& path, size_t& clicks, std::string& error) {
  std::vector<int16_t> recording;
  const std::vector<double> delays =
      wave::ReadWavFile(path, recording, error) ? test::ClickDelays(recording) : std::vector<double>{};
  clicks = delays.size();
  return delays.empty() ? 0 : Median(delays);
}

// One real-time run in `frames` mode or not, with the back end in use; prints its figures. With
// a `monitorHeard` file, the run's monitor is recorded there and its delay printed beside.
Figures Measure(bool frames, int32_t quality, double seconds, const std::string& clicks, const std::string& heard,
                const std::string& monitorHeard = "") {
  client::BlockTimer timer;
  CaptureWait wait;
  wait.unit = frames ? 2048 : kBlockSamples;
  gBlocks = &timer;
  gWait = &wait;
  // The recorder and the clicks through the shell, while the engine runs here.
  std::thread outside([&] {
    std::system(("sh -c '" +
                 test::ClickLoopCommand("sleep " + std::to_string(static_cast<int>(seconds)), clicks, heard, 3,
                                        monitorHeard) +
                 "'").c_str());
  });
  mbx_realtime_start(quality, 0, 0, frames ? MBX_REALTIME_FRAMES : 0u);
  std::vector<double> readings;
  int64_t late = 0;
  for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int64_t unplayed = 0;
    mbx_realtime_counts(nullptr, nullptr, &unplayed);
    if (const auto latency = client::CurrentCaptureToSoundSeconds(unplayed)) readings.push_back(*latency);
    const wave::DeviceClock playback = wave::CurrentClock(wave::Direction::Playback);
    if (playback.valid) late = playback.gaps;
  }
  mb_sub_004();
  MB_RealTime_Join();
  outside.join();
  gWait = nullptr;

  std::string error;
  size_t clicksHeard = 0;
  const double heardDelay = HeardDelay(heard, clicksHeard, error);
  const client::BlockTimer::Summary blocks = timer.Summarise();
  const double unit = wait.unit * 1000.0 / kSampleRate;
  int64_t dropped = 0, skipped = 0, unplayed = 0;
  mbx_realtime_counts(&dropped, &skipped, &unplayed);
  const char* name = frames ? "frames" : "blocks";
  std::printf("  %s, quality %d, %d records: %lld %s processed, p50 %.1f ms, p99 %.1f ms (%.2f of a %s); ", name, quality,
              TVSpectraCount, static_cast<long long>(blocks.blocks), name, blocks.p50 * 1000, blocks.p99 * 1000,
              blocks.p99 * 1000 / unit, frames ? "frame" : "block");
  if (frames) {
    std::printf("late frames dropped %lld, captured frames skipped %lld, samples never played %lld\n",
                static_cast<long long>(dropped), static_cast<long long>(skipped), static_cast<long long>(unplayed));
  } else {
    std::printf("late blocks %lld\n", static_cast<long long>(late));
  }
  Figures figures;
  if (readings.empty() || clicksHeard == 0) {
    std::fprintf(stderr, "  no latency: %zu clock readings, %zu clicks heard back %s\n", readings.size(), clicksHeard,
                 error.c_str());
    return figures;
  }
  figures = {heardDelay, Median(readings)};
  const double captureWait = Median(wait.waits);
  std::printf("    capture to sound: device clocks %.0f ms (median of %zu readings), heard %.0f ms (median of %zu "
              "clicks); ratio %.3f\n",
              figures.clocks * 1000, readings.size(), figures.heard * 1000, clicksHeard, figures.clocks / figures.heard);
  if (!monitorHeard.empty()) {
    size_t monitorClicks = 0;
    const double monitorDelay = HeardDelay(monitorHeard, monitorClicks, error);
    std::printf("    monitor: heard %.0f ms (median of %zu clicks), %+.0f ms against the output; ratio %.3f\n",
                monitorDelay * 1000, monitorClicks, (monitorDelay - figures.heard) * 1000,
                monitorDelay / figures.heard);
  }
  std::printf("    breakdown of what was heard: capture wait %.0f ms + processing %.0f ms + playback queue %.0f ms\n",
              captureWait * 1000, blocks.p50 * 1000, (figures.heard - captureWait - blocks.p50) * 1000);
  return figures;
}

// The monitor of the next runs on the clicks' monitor sink, when the back end in use lists it.
bool SetClickMonitor() {
  for (int32_t device = 0; device < wave::DeviceCount(wave::Direction::Playback); ++device) {
    if (wave::DeviceName(wave::Direction::Playback, device) == test::kClickMonitorName)
      return mbx_realtime_set_monitor(device, 100);
  }
  mbx_realtime_set_monitor(-1, 100);
  return false;
}

}  // namespace

int main() {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  const std::string dir = (temporary / "mimicbox-latency-pulse").string();
  const std::string script = MB_PULSE_SCRIPT;
  if (std::system((script + " start " + dir).c_str()) != 0) {
    std::fprintf(stderr, "could not start the PulseAudio daemon\n");
    return 1;
  }
  setenv("PULSE_SERVER", ("unix:" + dir + "/native").c_str(), 1);
  unsetenv("MIMICBOX_AUDIO");
  int status = 1;
  {
    const bool monitor = std::getenv("MB_BENCH_MONITOR") != nullptr;
    test::ClickSinks sinks(monitor);
    // The engine's devices: the capture sink's monitor in, the playback sink out.
    setenv("PULSE_SOURCE", "rt_in.monitor", 1);
    setenv("PULSE_SINK", "rt_out", 1);
    const std::string clicks = (temporary / "mimicbox-clicks.wav").string();
    const std::string heard = (temporary / "mimicbox-heard.wav").string();
    const std::string monitorHeard = monitor ? (temporary / "mimicbox-monitor-heard.wav").string() : "";
    if (sinks.ok() && test::WriteClicks(clicks, 10)) {
      mb_sub_001(OnMessage, OnProgress);
      const std::string base = (temporary / "mimicbox-bench.mbtv").string();
      mb_sub_050();
      const std::u16string base16(base.begin(), base.end());
      if (!mb_sub_002(base16.c_str(), nullptr)) test::FillSyntheticDatabase(266'666, 1);
      std::vector<int32_t> qualities = {1, 30};
      if (const char* q = std::getenv("MB_BENCH_QUALITY")) qualities = {std::atoi(q)};
      const char* length = std::getenv("MB_BENCH_SECONDS");
      const double seconds = length != nullptr ? std::atof(length) : 16;

      // Back ends are never destroyed (streams may close during exit), as in the wave layer.
      const struct {
        const char* key;
        const char* name;
        wave::Backend* backend;
      } paths[] = {{"native", "sound server's own devices", wave::NewPulseBackend().release()},
                   {"portaudio", "PortAudio through ALSA's pulse plugin", &wave::PortAudioBackend()}};
      const char* onlyBackend = std::getenv("MB_BENCH_BACKEND");
      const char* onlyMode = std::getenv("MB_BENCH_MODE");
      const bool measureBlocks = onlyMode == nullptr || std::strcmp(onlyMode, "blocks") == 0;
      const bool measureFrames = onlyMode == nullptr || std::strcmp(onlyMode, "frames") == 0;
      // A first block after the database was loaded takes longer (its pages are touched for the
      // first time): a run that is not measured goes first, so that the measured runs start alike.
      client::BlockTimer warmUp;
      gBlocks = &warmUp;
      mb_sub_010(qualities.front());
      mb_sub_003(false);
      std::this_thread::sleep_for(std::chrono::seconds(3));
      mb_sub_004();
      status = 0;
      for (const auto& path : paths) {
        if (onlyBackend != nullptr && std::strcmp(onlyBackend, path.key) != 0) continue;
        wave::SelectBackend(*path.backend);
        if (monitor && !SetClickMonitor()) {
          std::printf("%s: the monitor's sink is not listed, not measured\n", path.name);
          continue;
        }
        std::printf("%s:\n", path.name);
        for (const int32_t quality : qualities) {
          const Figures blocks =
              measureBlocks ? Measure(false, quality, seconds, clicks, heard, monitorHeard) : Figures{};
          const Figures frames =
              measureFrames ? Measure(true, quality, seconds, clicks, heard, monitorHeard) : Figures{};
          if ((measureBlocks && blocks.heard <= 0) || (measureFrames && frames.heard <= 0)) {
            status = 1;
          } else if (measureBlocks && measureFrames) {
            std::printf("  quality %d, capture to sound heard, frames / blocks: %.3f\n", quality,
                        frames.heard / blocks.heard);
          }
        }
      }
    }
  }
  std::system((script + " stop " + dir).c_str());
  return status;
}

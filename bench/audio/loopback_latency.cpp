// The delay from capture to sound of real-time imitation through a real sound server: a private
// PulseAudio daemon (the loopback tests' pulse-server.sh) with the sinks of
// tests/cli/click_loopback.h. The engine runs in this process on a full database, capturing
// rt_in's monitor and playing into rt_out; clicks played into both are recorded from rt_out's
// monitor. Measured twice in the same run, on the sound server's own devices (the native back
// end) and on PortAudio through ALSA's pulse plugin. Printed side by side for each:
//   device clocks   the capture-to-sound latency as mimicbox's status line and --stats compute
//                   it (client/realtime_readout.h), median of readings every 100 ms
//   heard           the delay from each click to its translation in the recording (median)
// and the block processing time (p50 / p99 of the block's 371.5 ms) and the late blocks.
// Database: $TMPDIR/mimicbox-bench.mbtv when the synthesis benchmark has cached one, else a
// synthetic full database. Quality: MB_BENCH_QUALITY (default 30). Runs for about 40 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/realtime_readout.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "platform/wave/backend.h"
#include "tests/cli/click_loopback.h"
#include "tests/synthesis/synthetic_voice.h"

namespace {

using namespace mb;

// The timer of the run under way; replaced only between runs, while no engine thread reports.
client::BlockTimer* gBlocks = nullptr;

void OnProgress(int32_t done, int32_t total, const char* tag) { gBlocks->Report(done, total, tag, client::SteadyNow()); }
void OnMessage(const char*) {}

double Median(std::vector<double> values) { return client::Percentile(std::move(values), 0.5); }

// One real-time run with the back end in use; prints its figures and returns the delay heard
// (0 when there was none).
double Measure(int32_t quality, const std::string& clicks, const std::string& heard) {
  client::BlockTimer timer;
  gBlocks = &timer;
  // The recorder and the clicks through the shell, while the engine runs here.
  std::thread outside([&] {
    std::system(("sh -c '" + test::ClickLoopCommand("sleep 16", clicks, heard, 3) + "'").c_str());
  });
  mb_sub_003(false);
  std::vector<double> readings;
  int64_t late = 0;
  for (int i = 0; i < 160; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (const auto latency = client::CurrentCaptureToSoundSeconds()) readings.push_back(*latency);
    const wave::DeviceClock playback = wave::CurrentClock(wave::Direction::Playback);
    if (playback.valid) late = playback.gaps;
  }
  mb_sub_004();
  outside.join();

  std::vector<int16_t> recording;
  std::string error;
  const std::vector<double> delays =
      wave::ReadWavFile(heard, recording, error) ? test::ClickDelays(recording) : std::vector<double>{};
  const client::BlockTimer::Summary blocks = timer.Summarise();
  const double block = kBlockSamples * 1000.0 / kSampleRate;
  std::printf("block processing at quality %d, %d records, %lld blocks: p50 %.1f ms (%.2f of a block), "
              "p99 %.1f ms (%.2f of a block); late blocks %lld\n",
              quality, TVSpectraCount, static_cast<long long>(blocks.blocks), blocks.p50 * 1000,
              blocks.p50 * 1000 / block, blocks.p99 * 1000, blocks.p99 * 1000 / block, static_cast<long long>(late));
  if (readings.empty() || delays.empty()) {
    std::fprintf(stderr, "no latency: %zu clock readings, %zu clicks heard back %s\n", readings.size(),
                 delays.size(), error.c_str());
  } else {
    std::printf("capture to sound: device clocks %.0f ms (median of %zu readings), heard %.0f ms (median of %zu "
                "clicks); ratio %.3f\n",
                Median(readings) * 1000, readings.size(), Median(delays) * 1000, delays.size(),
                Median(readings) / Median(delays));
    return Median(delays);
  }
  return 0;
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
    test::ClickSinks sinks;
    // The engine's devices: the capture sink's monitor in, the playback sink out.
    setenv("PULSE_SOURCE", "rt_in.monitor", 1);
    setenv("PULSE_SINK", "rt_out", 1);
    const std::string clicks = (temporary / "mimicbox-clicks.wav").string();
    const std::string heard = (temporary / "mimicbox-heard.wav").string();
    if (sinks.ok() && test::WriteClicks(clicks, 10)) {
      mb_sub_001(OnMessage, OnProgress);
      const std::string base = (temporary / "mimicbox-bench.mbtv").string();
      mb_sub_050();
      const std::u16string base16(base.begin(), base.end());
      if (!mb_sub_002(base16.c_str(), nullptr)) test::FillSyntheticDatabase(266'666, 1);
      const char* q = std::getenv("MB_BENCH_QUALITY");
      const int32_t quality = q != nullptr ? std::atoi(q) : 30;
      mb_sub_010(quality);

      // Back ends are never destroyed (streams may close during exit), as in the wave layer.
      const struct {
        const char* name;
        wave::Backend* backend;
      } paths[] = {{"sound server's own devices", wave::NewPulseBackend().release()},
                   {"PortAudio through ALSA's pulse plugin", &wave::PortAudioBackend()}};
      // A first block after the database was loaded takes longer (its pages are touched for the
      // first time), and a run keeps whatever delay its first block had: a run that is not
      // measured goes first, so that both measured runs start alike.
      client::BlockTimer warmUp;
      gBlocks = &warmUp;
      mb_sub_003(false);
      std::this_thread::sleep_for(std::chrono::seconds(3));
      mb_sub_004();
      double delays[2] = {};
      for (size_t i = 0; i < 2; ++i) {
        wave::SelectBackend(*paths[i].backend);
        std::printf("%s:\n", paths[i].name);
        delays[i] = Measure(quality, clicks, heard);
      }
      if (delays[0] > 0 && delays[1] > 0) {
        std::printf("capture to sound heard, sound server's own devices / PortAudio: %.3f\n", delays[0] / delays[1]);
        status = 0;
      }
    }
  }
  std::system((script + " stop " + dir).c_str());
  return status;
}

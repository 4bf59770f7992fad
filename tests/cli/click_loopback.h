// A real-time run measured from outside, through a private PulseAudio daemon (the loopback
// tests' pulse-server.sh): clicks are played into a combined sink that feeds both the run's
// capture sink ("rt_in", whose monitor the run hears) and its playback sink ("rt_out"), and
// rt_out's monitor is recorded. There each click appears twice: as played, and as the run's
// translation of it (the translation keeps the source's content above 5600 Hz, delayed by the
// high-pass filter's 128 samples). The time between the two is the run's capture-to-sound
// delay. Shared by the latency test and the loopback benchmark; processes through the shell.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wave/wav_io.h"

namespace mb::test {

inline constexpr double kClickRate = 44100;
inline constexpr double kHighPassDelay = 128 / kClickRate;
// Far enough apart that a click's translation (up to about 1.2 s later) comes before the next.
inline const std::vector<double> kClickTimes = {1.0, 2.4, 3.9, 5.3, 6.8, 8.2};

// Loads the three sinks into the daemon at PULSE_SERVER; unloads them (and nothing else of the
// daemon's) when it goes. With `monitor`, a fourth, "rt_mon" (listed as kClickMonitorName), also
// fed the clicks, for a run's monitor.
inline constexpr const char* kClickMonitorName = "ClickMonitor";
class ClickSinks {
 public:
  explicit ClickSinks(bool monitor = false) {
    std::vector<std::string> modules = {"module-null-sink sink_name=rt_in rate=44100 channels=1 norewinds=1",
                                        "module-null-sink sink_name=rt_out rate=44100 channels=1 norewinds=1"};
    if (monitor) {
      modules.push_back(std::string("module-null-sink sink_name=rt_mon rate=44100 channels=1 norewinds=1 "
                                    "sink_properties=device.description=") +
                        kClickMonitorName);
    }
    modules.push_back(std::string("module-combine-sink sink_name=rt_both slaves=rt_in,rt_out") +
                      (monitor ? ",rt_mon" : "") + " rate=44100 channels=1");
    wanted_ = modules.size();
    for (const std::string& module : modules) {
      FILE* pactl = popen(("pactl load-module " + module).c_str(), "r");
      int id = -1;
      if (pactl == nullptr) continue;
      if (std::fscanf(pactl, "%d", &id) == 1) modules_.push_back(id);
      pclose(pactl);
    }
  }
  ~ClickSinks() {
    for (auto id = modules_.rbegin(); id != modules_.rend(); ++id)
      std::system(("pactl unload-module " + std::to_string(*id) + " 2>/dev/null").c_str());
  }
  bool ok() const { return modules_.size() == wanted_; }

 private:
  std::vector<int> modules_;
  size_t wanted_ = 0;
};

// Short full-scale bursts at kClickTimes, in a file of `seconds`.
inline bool WriteClicks(const std::string& path, double seconds) {
  std::vector<int16_t> samples(static_cast<size_t>(seconds * kClickRate));
  for (double t : kClickTimes)
    for (size_t k = 0; k < 8; ++k) samples[static_cast<size_t>(t * kClickRate) + k] = k % 2 == 0 ? 30000 : -30000;
  return wave::WriteWavFile(path, samples);
}

// The shell command that records rt_out's monitor into `recording` while `run` runs (started with
// PULSE_SOURCE=rt_in.monitor PULSE_SINK=rt_out), and plays `clicks` into both sinks `lead` seconds
// after `run` started. With `monitorRecording`, rt_mon's monitor is recorded there as well.
inline std::string ClickLoopCommand(const std::string& run, const std::string& clicks, const std::string& recording,
                                    double lead, const std::string& monitorRecording = "") {
  const std::string record = "parecord --rate=44100 --channels=1 --format=s16le --file-format=wav -d ";
  const std::string monitor =
      monitorRecording.empty() ? "" : record + "rt_mon.monitor " + monitorRecording + " & monitor=$!; ";
  return record + "rt_out.monitor " + recording + " & recorder=$!; " + monitor +
         "PULSE_SOURCE=rt_in.monitor PULSE_SINK=rt_out " + run + " & runner=$!; sleep " + std::to_string(lead) +
         "; paplay -d rt_both " + clicks + "; wait $runner; status=$?; kill -INT $recorder" +
         (monitorRecording.empty() ? "" : " $monitor") + "; wait $recorder" +
         (monitorRecording.empty() ? "" : " $monitor") + "; exit $status";
}

// Seconds from each click as played to its translation in `recording` (the high-pass delay
// taken off), for the clicks whose translation was found; empty when the clicks themselves are
// not found. The combined sink drifts a little against the recorder (some tens of milliseconds
// over the clicks), so the clicks are looked for within kSlack of where the pattern puts them;
// the translation is the event at about the same delay after most clicks, so that steps of the
// target voice's own (a database of real speech has some) are not taken for it.
inline std::vector<double> ClickDelays(const std::vector<int16_t>& recording) {
  // Sample-to-sample steps above this are a click or its translation (or, now and then, a step
  // of the target voice).
  constexpr int kStep = 8000;
  constexpr double kSlack = 0.04;
  std::vector<double> events;
  for (size_t i = 1; i < recording.size(); ++i) {
    if (std::abs(recording[i] - recording[i - 1]) > kStep) {
      events.push_back(static_cast<double>(i) / kClickRate);
      i += 200;
    }
  }
  auto nearest = [&](double t) {
    double best = 1e9;
    for (double e : events)
      if (std::abs(e - t) < std::abs(best - t)) best = e;
    return best;
  };
  for (double start : events) {
    // The clicks as recorded, if the pattern follows from this event.
    std::vector<double> played;
    for (double t : kClickTimes) {
      const double expected = start + t - kClickTimes.front(), found = nearest(expected);
      if (std::abs(found - expected) < kSlack) played.push_back(found);
    }
    if (played.size() != kClickTimes.size()) continue;
    // The delay after the first click that most clicks share.
    double delay = 0;
    size_t most = 0;
    for (double e : events) {
      const double candidate = e - played.front();
      if (candidate < 0.05 || candidate > 2.0) continue;
      const size_t shared = static_cast<size_t>(std::count_if(played.begin(), played.end(), [&](double p) {
        return std::abs(nearest(p + candidate) - (p + candidate)) < kSlack;
      }));
      if (shared > most) most = shared, delay = candidate;
    }
    std::vector<double> delays;
    if (most * 2 <= played.size()) return delays;
    for (double p : played)
      if (const double found = nearest(p + delay); std::abs(found - (p + delay)) < kSlack)
        delays.push_back(found - p - kHighPassDelay);
    return delays;
  }
  return {};
}

}  // namespace mb::test

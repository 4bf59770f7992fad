// devices, record, play and realtime: the sound devices through the engine's exports; the
// device lists come from the wave layer the engine opens devices with, so the numbers agree.
#include <signal.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "client/audio_file.h"
#include "cli/options.h"
#include "cli/paths.h"
#include "cli/progress.h"
#include "client/engine_path.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_engine.h"
#include "mimicbox/mb_limits.h"
#include "mimicbox/mb_reports.h"
#include "platform/wave/wave.h"

namespace mb::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kBlock = MB_BLOCK_SAMPLES;
constexpr double kMaxRecordSeconds = static_cast<double>(MB_SV_RECORD_LIMIT) / client::kEngineRate;
constexpr int32_t kPlayLimit = MB_TV_READ_LIMIT;  // samples the engine reads to play
constexpr int kMeterWidth = 30;

constexpr const char* kDevicesHelp =
    "usage: mimicbox devices\n"
    "\n"
    "Lists the capture and playback devices by number; device 0 is the system's default.\n"
    "The numbers are those of --input and --output.\n";

constexpr const char* kRecordHelp =
    "usage: mimicbox record OUT.wav [--seconds S] [--input N]\n"
    "\n"
    "Records speech from a capture device into OUT.wav (44100 Hz mono 16-bit) until Ctrl-C,\n"
    "S seconds, or the engine's limit of 115.9 s. Recording goes in blocks of 0.37 s and the\n"
    "first 0.19 s are silenced. A volume meter shows on a terminal.\n"
    "\n"
    "  --seconds S  stop after S seconds (rounded up to whole blocks)\n"
    "  --input N    capture device number (default 0, the system's default)\n";

constexpr const char* kPlayHelp =
    "usage: mimicbox play FILE [--output N]\n"
    "\n"
    "Plays FILE (any common audio file, at most 580 s) until its end or Ctrl-C. Sound is\n"
    "played in whole blocks of 0.37 s; a shorter rest at the end is not played.\n"
    "\n"
    "  --output N   playback device number (default 0, the system's default)\n";

constexpr const char* kRealtimeHelp =
    "usage: mimicbox realtime [--seconds S] [--quality N] [--input N] [--output N]\n"
    "                         [--save OUT.wav] [--db BASE]\n"
    "\n"
    "Real-time imitation: speech from the capture device is translated block by block (0.37 s)\n"
    "and played, until Ctrl-C or S seconds. Shows the volume and, per block, the time from\n"
    "capture to playback.\n"
    "\n"
    "  --seconds S  stop after S seconds\n"
    "  --quality N  1 (best, slowest) … 200 (default 30)\n"
    "  --input N    capture device number (default 0)\n"
    "  --output N   playback device number (default 0)\n"
    "  --save FILE  write what was played (at most 30 minutes) as a WAV file at the end\n"
    "  --db BASE    the database (default: the per-user one the window uses)\n";

// ---- Ctrl-C ------------------------------------------------------------------------------

std::atomic<bool> gInterrupted{false};

void OnInterrupt(int) { gInterrupted.store(true); }

void CatchInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Runs `operation` on a worker thread; Ctrl-C, or `stopWhen` turning true, calls `stop`.
// `stopWhen` is asked every 20 ms, also to redraw the status line.
template <typename Operation, typename Stop, typename StopWhen>
void RunStoppable(Operation operation, Stop stop, StopWhen stopWhen) {
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    operation();
    finished.store(true);
  });
  bool stopped = false;
  while (!finished.load()) {
    if (!stopped && (gInterrupted.load() || stopWhen())) {
      stop();
      stopped = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  worker.join();
}

// ---- What the engine reports -------------------------------------------------------------

// The callbacks come from engine threads, also several at once.
struct Display {
  std::mutex lock;
  int volume = -1;
  int64_t capturedBlocks = 0;
  int64_t playedBlocks = 0;
  std::vector<Clock::time_point> captureTimes;
  std::vector<double> latencies;  // ms from a block's capture to its playback
  std::vector<std::string> otherMessages;
};

// Never destroyed: engine threads may still report while the process exits.
Display& gDisplay = *new Display;

// A recording stops itself once it holds this many blocks: asked for from the report of the
// block that completes it, since devices without a clock deliver faster than anyone polls.
std::atomic<int64_t> gRecordBlocks{INT64_MAX};

void OnMessage(const char* text) {
  std::lock_guard<std::mutex> guard(gDisplay.lock);
  int level = 0;
  if (std::sscanf(text, MB_MESSAGE_VOLUME_FORMAT, &level) == 1) {
    gDisplay.volume = level;
  } else if (gDisplay.otherMessages.size() < 1000) {
    gDisplay.otherMessages.emplace_back(text);
  }
}

void OnProgress(int32_t, int32_t, const char* tag) {
  std::lock_guard<std::mutex> guard(gDisplay.lock);
  if (std::strcmp(tag, MB_TAG_SV_RECORD) == 0) {
    if (++gDisplay.capturedBlocks >= gRecordBlocks.load()) mb_sub_031();
    gDisplay.captureTimes.push_back(Clock::now());
  } else if (std::strcmp(tag, MB_TAG_FV_PLAY) == 0 || std::strcmp(tag, MB_TAG_TV_PLAY) == 0) {
    const size_t k = static_cast<size_t>(gDisplay.playedBlocks++);
    if (k < gDisplay.captureTimes.size()) {
      gDisplay.latencies.push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - gDisplay.captureTimes[k]).count());
    }
  }
}

std::string Meter() {
  int volume = 0;
  {
    std::lock_guard<std::mutex> guard(gDisplay.lock);
    volume = gDisplay.volume < 0 ? 0 : gDisplay.volume;
  }
  const int filled = std::min(volume, 100) * kMeterWidth / 100;
  return "volume [" + std::string(filled, '#') + std::string(kMeterWidth - filled, ' ') + "] " +
         std::to_string(volume);
}

int64_t Captured() {
  std::lock_guard<std::mutex> guard(gDisplay.lock);
  return gDisplay.capturedBlocks;
}

// ---- Shared steps ------------------------------------------------------------------------

// Parses --input/--output as a device number of that direction. False with a usage or a
// device problem in `problem`; `usage` tells which.
bool DeviceOption(const Options& options, const char* name, wave::Direction direction,
                  int32_t& device, std::string& problem, bool& usage) {
  device = 0;
  const auto value = options.Value(name);
  const int32_t count = wave::DeviceCount(direction);
  const char* kind = direction == wave::Direction::Capture ? "capture" : "playback";
  int64_t parsed = 0;
  if (value && !ParseInteger(*value, 0, 1'000'000, parsed)) {
    problem = std::string("--") + name + " needs a device number";
    usage = true;
    return false;
  }
  device = static_cast<int32_t>(parsed);
  if (device >= count) {
    problem = count == 0 ? std::string("no ") + kind + " device (see 'mimicbox devices')"
                         : "no " + std::string(kind) + " device " + std::to_string(device) +
                               " (see 'mimicbox devices')";
    usage = false;
    return false;
  }
  return true;
}

bool SetupOk(const char* command, int& status) {
  const std::string error = wave::SetupError();
  if (error.empty()) return true;
  status = Failure(command, error);
  return false;
}

}  // namespace

// ---- Subcommands ---------------------------------------------------------------------------

int RunDevices(const Arguments& args) {
  const Options options(args, {}, {"help"});
  if (!options.ok()) return Usage("devices", options.error());
  if (WantsHelp(options, kDevicesHelp)) return kExitOk;
  if (!options.positional().empty()) return Usage("devices", "takes no arguments");
  int status = kExitOk;
  if (!SetupOk("devices", status)) return status;
  for (const auto& [direction, title] : {std::pair{wave::Direction::Capture, "capture devices:"},
                                         std::pair{wave::Direction::Playback, "playback devices:"}}) {
    std::printf("%s\n", title);
    const int32_t count = wave::DeviceCount(direction);
    if (count == 0) std::printf("  (none)\n");
    for (int32_t i = 0; i < count; ++i) {
      std::printf("  %2d  %s%s\n", i, wave::DeviceName(direction, i).c_str(), i == 0 ? "  (default)" : "");
    }
  }
  return kExitOk;
}

int RunRecord(const Arguments& args) {
  const Options options(args, {"seconds", "input"}, {"help"});
  if (!options.ok()) return Usage("record", options.error());
  if (WantsHelp(options, kRecordHelp)) return kExitOk;
  if (options.positional().size() != 1) return Usage("record", "needs one output file");
  double seconds = kMaxRecordSeconds;
  if (const auto s = options.Value("seconds"); s && !ParseNumber(*s, 0.01, kMaxRecordSeconds, seconds))
    return Usage("record", "--seconds must be a number from 0.01 to 115.9");
  const std::string& out = options.positional()[0];
  std::string problem;
  if (!EngineTakesName(out, problem)) return Failure("record", problem);
  int status = kExitOk;
  if (!SetupOk("record", status)) return status;
  int32_t device = 0;
  bool usage = false;
  if (!DeviceOption(options, "input", wave::Direction::Capture, device, problem, usage))
    return usage ? Usage("record", problem) : Failure("record", problem);

  gRecordBlocks.store(static_cast<int64_t>(std::ceil(seconds * client::kEngineRate / kBlock)));
  mb_sub_001(OnMessage, OnProgress);
  mb_sub_061(device);
  CatchInterrupt();
  RunStoppable(mb_sub_030, mb_sub_031, [] {
    ShowStatus(Meter() + "  " + Seconds(static_cast<double>(Captured() * kBlock) / client::kEngineRate));
    return false;
  });
  FinishProgress();

  const auto samples = client::TakeSourceVoiceFromEngine();
  if (!samples) return Failure("record", "cannot take the recording from the engine");
  if (samples->empty()) return Failure("record", "nothing was recorded: the capture device gave no sound");
  if (!client::WriteWavFile(*samples, out)) return Failure("record", "cannot write " + out);
  std::printf("recorded %s into %s\n", Seconds(static_cast<double>(samples->size()) / client::kEngineRate).c_str(),
              out.c_str());
  return kExitOk;
}

int RunPlay(const Arguments& args) {
  const Options options(args, {"output"}, {"help"});
  if (!options.ok()) return Usage("play", options.error());
  if (WantsHelp(options, kPlayHelp)) return kExitOk;
  if (options.positional().size() != 1) return Usage("play", "needs one file to play");
  int status = kExitOk;
  if (!SetupOk("play", status)) return status;
  int32_t device = 0;
  std::string problem;
  bool usage = false;
  if (!DeviceOption(options, "output", wave::Direction::Playback, device, problem, usage))
    return usage ? Usage("play", problem) : Failure("play", problem);

  const std::string& file = options.positional()[0];
  client::AudioInput input;
  if (client::ReadAudioFile(file, kPlayLimit, input, problem) != client::AudioReadStatus::kOk) return Failure("play", problem);
  if (input.samples.size() < static_cast<size_t>(kBlock))
    return Failure("play", file + " is shorter than one block (0.37 s): nothing to play");
  // The engine plays what it holds as its target voice.
  mb_sub_001(OnMessage, OnProgress);
  if (!client::HandTargetVoiceToEngine(input.samples)) return Failure("play", "cannot hand " + file + " to the engine");
  mb_sub_062(device);
  CatchInterrupt();
  const int64_t blocks = static_cast<int64_t>(input.samples.size()) / kBlock;
  RunStoppable(mb_sub_021, mb_sub_034, [&] {
    int64_t played = 0;
    {
      std::lock_guard<std::mutex> guard(gDisplay.lock);
      played = gDisplay.playedBlocks;
    }
    ShowStatus("playing " + Seconds(static_cast<double>(played * kBlock) / client::kEngineRate) + " of " +
               Seconds(static_cast<double>(blocks * kBlock) / client::kEngineRate));
    return false;
  });
  FinishProgress();
  return kExitOk;
}

int RunRealtime(const Arguments& args) {
  const Options options(args, {"seconds", "quality", "input", "output", "save", "db"}, {"help"});
  if (!options.ok()) return Usage("realtime", options.error());
  if (WantsHelp(options, kRealtimeHelp)) return kExitOk;
  if (!options.positional().empty()) return Usage("realtime", "takes no file arguments");
  double seconds = 0;
  if (const auto s = options.Value("seconds"); s && !ParseNumber(*s, 0.01, 1e7, seconds))
    return Usage("realtime", "--seconds must be a positive number");
  int64_t quality = 30;
  if (const auto q = options.Value("quality"); q && !ParseInteger(*q, 1, 200, quality))
    return Usage("realtime", "--quality must be a whole number from 1 to 200");
  int status = kExitOk;
  if (!SetupOk("realtime", status)) return status;
  int32_t input = 0, output = 0;
  std::string problem;
  bool usage = false;
  if (!DeviceOption(options, "input", wave::Direction::Capture, input, problem, usage) ||
      !DeviceOption(options, "output", wave::Direction::Playback, output, problem, usage))
    return usage ? Usage("realtime", problem) : Failure("realtime", problem);
  const std::string base = options.Value("db").value_or(DefaultDatabasePath());
  const auto save = options.Value("save");
  if ((!base.empty() && !EngineTakesName(base, problem)) || (save && !EngineTakesName(*save, problem)))
    return Failure("realtime", problem);

  mb_sub_001(OnMessage, OnProgress);
  mb_sub_050();
  if (base.empty() || !client::WithEnginePath(base, [](const char16_t* path) { return mb_sub_002(path, nullptr); }))
    return Failure("realtime", "no database at '" + base + "' (see 'mimicbox build-db --help')");
  mb_sub_061(input);
  mb_sub_062(output);
  mb_sub_010(static_cast<int32_t>(quality));
  CatchInterrupt();
  const Clock::time_point start = Clock::now();
  mb_sub_003(false);
  while (!gInterrupted.load() &&
         (seconds == 0 || std::chrono::duration<double>(Clock::now() - start).count() < seconds)) {
    double last = 0;
    {
      std::lock_guard<std::mutex> guard(gDisplay.lock);
      if (!gDisplay.latencies.empty()) last = gDisplay.latencies.back();
    }
    ShowStatus(Meter() + "  block " + std::to_string(mb_sub_080() / kBlock) + ", capture to playback " +
               std::to_string(static_cast<int>(last)) + " ms");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  mb_sub_004();
  // The playback thread may still store the block in hand; the store holds still once it has
  // ended (a block takes 0.37 s).
  for (int32_t length = -1, stable = 0; stable < 10; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
    const int32_t now = mb_sub_080();
    stable = now == length ? stable + 1 : 0;
    length = now;
  }
  FinishProgress();
  std::printf("played %s\n", Seconds(static_cast<double>(mb_sub_080()) / client::kEngineRate).c_str());
  if (save) {
    if (!client::WithEnginePath(*save, mb_sub_077)) return Failure("realtime", "cannot write " + *save);
    std::printf("saved into %s\n", save->c_str());
  }
  return kExitOk;
}

}  // namespace mb::cli

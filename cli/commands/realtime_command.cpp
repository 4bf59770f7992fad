// realtime: speech from the capture device translated block by block and played, with a
// status line, the --stats readout, and --save of what was played.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "cli/command.h"
#include "cli/database.h"
#include "cli/device_session.h"
#include "cli/engine.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "client/realtime_readout.h"
#include "client/virtual_microphone.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_limits.h"

namespace mb::cli {

namespace {

// Runs the realtime command. All option and device errors are reported before the engine starts.
// It then loads or builds the database and starts a run in block mode or in the low-latency frame
// mode. The run is polled every 50 ms to refresh the status line and, with --stats, to print a
// stats line each second. The loop ends on an interrupt, after --seconds, when the engine stops
// the run, or when the stored sound outruns what the devices reported capturing or playing. After
// stopping, the command saves what was played if asked, then returns failure for the first device
// failure found.
constexpr const char* kCommand = "realtime";
constexpr int64_t kDefaultQuality = 30;  // the window's default for real time
constexpr int64_t kDefaultMonitorPercent = 100;
// Length of one block in seconds; in block mode the p50 and p99 times are compared against it.
constexpr double kBlockSeconds = static_cast<double>(MB_BLOCK_SAMPLES) / MB_SAMPLE_RATE;
// Length in seconds of a 2048-sample frame; the low-latency mode's p50 and p99 are compared
// against it.
constexpr double kFrameSeconds = 2048.0 / MB_SAMPLE_RATE;

using Clock = std::chrono::steady_clock;

// Rounds to the nearest millisecond: 0.0464 s gives 46.4 + 0.5 = 46.9, cut to 46, so "46 ms".
std::string Milliseconds(double seconds) {
  return std::to_string(static_cast<int>(seconds * 1000 + 0.5)) + " ms";
}

// What the run measured so far; the latency is the last one read while both devices were open.
struct Readout {
  // Set from --low-latency; it picks which loss counters and which time budget Stats reports.
  bool frames = false;
  client::RealTimeReadout measured;

  // Called once per poll of the run loop, so the readout lags the engine by at most one poll.
  void Update() { measured.Update(TheEngine().ReadRealTime()); }

  // Stays "not yet measured" until the engine has given a delay.
  std::string Latency() const {
    return measured.delaySeconds ? Milliseconds(*measured.delaySeconds) : "not yet measured";
  }

  // The times come from the block timer that OnProgress feeds. Frame mode reports dropped late
  // frames and skipped captured frames. Block mode reports only late blocks, shown as 0 while the
  // engine has given no count.
  std::string Stats() const {
    const client::BlockTimer::Summary times = BlockTimes().Summarise();
    const std::string unit = frames ? "frames" : "blocks";
    const std::string lost =
        frames ? "late frames dropped " + std::to_string(measured.lateFramesDropped) +
                     ", captured frames skipped " + std::to_string(measured.capturedFramesSkipped)
               : "late blocks " + std::to_string(measured.lateBlocks.value_or(0));
    return "stats: " + std::to_string(times.blocks) + " " + unit + " processed, p50 " +
           Milliseconds(times.p50) + ", p99 " + Milliseconds(times.p99) + " of " +
           Milliseconds(frames ? kFrameSeconds : kBlockSeconds) + "; " + lost +
           "; capture to sound " + Latency();
  }
};

// Starts the run as the window does: the frame mode with its devices and quality in one call,
// the block mode after setting them.
void StartRun(bool frames, int32_t quality, int32_t input, int32_t output) {
  client::Engine& engine = TheEngine();
  if (frames) {
    engine.StartRealTimeFrames(quality, input, output);
    return;
  }
  // StartRealTime takes no arguments, so the quality and both devices must be set before it is
  // called.
  engine.SetQuality(quality);
  engine.SetCaptureDevice(input);
  engine.SetPlaybackDevice(output);
  engine.StartRealTime();
}

}  // namespace

// Returns the process exit status; every option check returns Usage before any device or engine
// work.
int RunRealtime(const Arguments& args) {
  std::optional<Options> parsed;
  if (const auto status = ParseCommandLine(kCommand, args, parsed)) return *status;
  const Options& options = *parsed;
  if (!options.positional().empty()) return Usage(kCommand, "takes no file arguments");
  double seconds = 0;
  // The parsed value is at least 0.01, so a seconds value of 0 can only mean that no limit was
  // given.
  if (const auto s = options.Value("seconds"); s && !ParseNumber(*s, 0.01, 1e7, seconds))
    return Usage(kCommand, "--seconds takes a positive number, not '" + *s + "'");
  int64_t quality = kDefaultQuality;
  if (const auto q = options.Value("quality"); q && !ParseInteger(*q, 1, 200, quality))
    return Usage(kCommand, "--quality takes a whole number 1 ... 200, not '" + *q + "'");
  // Left empty when --gate is absent; SetRealTimeGate then receives nullopt.
  std::optional<double> gate;
  if (const auto g = options.Value("gate")) {
    if (double db = 0; ParseNumber(*g, -90, 0, db)) {
      gate = db;
    } else {
      return Usage(kCommand, "--gate takes a level in dBFS from -90 to 0, not '" + *g + "'");
    }
  }
  const bool virtualMic = options.Flag("virtual-mic");
  // With --virtual-mic, the output device is later replaced by the microphone's playback device,
  // so an --output value would be ignored.
  if (virtualMic && options.Value("output"))
    return Usage(kCommand,
                 "--virtual-mic plays into the virtual microphone, so it takes no --output");
  int64_t monitorPercent = kDefaultMonitorPercent;
  if (const auto v = options.Value("monitor-volume")) {
    // A monitor volume without a monitor device is a usage error, even when the value itself would
    // parse.
    if (!options.Value("monitor"))
      return Usage(kCommand, "--monitor-volume, a whole number 0 ... 200, needs --monitor");
    if (!ParseInteger(*v, 0, 200, monitorPercent))
      return Usage(kCommand, "--monitor-volume takes a whole number 0 ... 200, not '" + *v + "'");
  }
  // The save file is prepared before any device or engine work, so a bad path or --type fails at
  // once.
  std::optional<OutputFile> save;
  std::string problem;
  if (const auto path = options.Value("save")) {
    bool usage = false;
    save.emplace();
    if (!save->Prepare(*path, options.Value("type"), problem, usage))
      return usage ? Usage(kCommand, problem) : Failure(kCommand, problem);
  }
  if (const auto status = CheckAudioSetup(kCommand)) return *status;
  // DeviceOption leaves a device at 0 when its option is absent.
  int32_t input = 0, output = 0;
  if (const auto status = DeviceOption(kCommand, options, "input", wave::Direction::Capture, input))
    return *status;
  if (const auto status =
          DeviceOption(kCommand, options, "output", wave::Direction::Playback, output))
    return *status;
  std::optional<int32_t> monitor;
  if (options.Value("monitor")) {
    int32_t device = 0;
    if (const auto status =
            DeviceOption(kCommand, options, "monitor", wave::Direction::Playback, device))
      return *status;
    // With --virtual-mic, the output here is not the device that will be played, so no clash with
    // the monitor is checked.
    if (!virtualMic && device == output)
      return Usage(kCommand, "--monitor needs another playback device than the output (" +
                                 std::to_string(output) + ")");
    monitor = device;
  }
  std::string base;
  if (!DatabaseBase(options, base, problem)) return Failure(kCommand, problem);

  // Resets the collected counters and installs the callbacks; it must come before the run that the
  // loop's checks read.
  StartEngineForDevices();
  if (!LoadOrBuildDatabase(base, TargetVoice(options), problem)) return Failure(kCommand, problem);
  FinishProgress();
  ShowStages(false);  // the blocks' own analysis and calculation are read by the status line
  CatchInterrupt();
  // Held for the whole command: a stop, Ctrl-C, SIGTERM, SIGHUP, a lost device or an error all
  // return through here, and its end unloads the microphone.
  std::unique_ptr<client::VirtualMicrophone> microphone;
  if (virtualMic) {
    client::VirtualMicrophone::Failure failure = client::VirtualMicrophone::Failure::kNone;
    microphone = client::VirtualMicrophone::Create(failure, problem);
    if (failure == client::VirtualMicrophone::Failure::kNoServer)
      return Usage(kCommand, "a virtual microphone needs a PulseAudio or PipeWire server");
    if (!microphone) return Failure(kCommand, "cannot make the virtual microphone: " + problem);
    // From here on, the run plays into the virtual microphone instead of a chosen output.
    output = microphone->PlaybackDevice();
  }
  const bool stats = options.Flag("stats");
  Readout readout;
  readout.frames = options.Flag("low-latency");
  // Gate and monitor are set before StartRun, so they hold from the first block.
  TheEngine().SetRealTimeGate(gate);
  TheEngine().SetRealTimeMonitor(monitor, static_cast<int32_t>(monitorPercent));
  const Clock::time_point start = Clock::now();
  // nextStats advances in whole seconds from the start, so the stats lines stay on a one-second
  // grid even when a poll is late.
  Clock::time_point nextStats = start + std::chrono::seconds(1);
  StartRun(readout.frames, static_cast<int32_t>(quality), input, output);
  // Ends on Ctrl-C, after --seconds, or when a device went away: the engine ends the run
  // itself and says which, or the device stopped moving sound.
  std::optional<client::EngineMessage> stopped;
  // StoppedRealTimeDevice is evaluated only while the run is still going; its result stays in
  // `stopped` for the failure report.
  while (!Interrupted() && TheEngine().RealTimeRunning() &&
         !(stopped = StoppedRealTimeDevice(input, output)) &&
         (seconds == 0 || std::chrono::duration<double>(Clock::now() - start).count() < seconds)) {
    readout.Update();
    // The block number is the stored sample count divided by MB_BLOCK_SAMPLES, cut down to a whole
    // number.
    ShowStatus(Meter() + "  block " +
               std::to_string(TheEngine().RealTimeStoreLength() / MB_BLOCK_SAMPLES) +
               ", capture to sound " + readout.Latency());
    if (stats && Clock::now() >= nextStats) {
      SayAlways(readout.Stats());
      nextStats += std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Reached on every way out of the loop, so the run is always stopped before anything is reported
  // or saved.
  TheEngine().StopRealTime();
  FinishProgress();
  // One last stats line covers the whole run, after it has stopped.
  if (stats) SayAlways(readout.Stats());
  // Taken first: the engine's save waits for the run's last block.
  const auto played = save ? client::TakeRealTimeOutputFromEngine() : std::nullopt;
  // The played length is the engine's stored sample count, so a run of 48000 stored samples at 48
  // kHz reports one second.
  Say("played " + Seconds(static_cast<double>(TheEngine().RealTimeStoreLength()) / MB_SAMPLE_RATE));
  auto failure = DeviceFailure();
  // A failure that the engine reported is preferred over what the loop's own check found.
  if (!failure) failure = stopped;
  if (save) {
    if (!played)
      return Failure(
          kCommand, "cannot take what was played from the engine: no room in the temporary folder");
    // An empty result is a failure, and it is prefixed with the device failure when there was one.
    if (played->empty())
      return Failure(kCommand, (failure ? DescribeDeviceFailure(*failure) + "; " : "") +
                                   "nothing was played, so nothing was saved");
    if (!save->Deliver(*played, problem)) return Failure(kCommand, problem);
    Say("saved into " + save->Name());
  }
  // A device failure still makes the exit status a failure after a successful save; the message
  // then points to the saved file.
  if (failure)
    return Failure(kCommand, DescribeDeviceFailure(*failure) +
                                 (save ? "; what was played is in " + save->Name() : ""));
  return kExitOk;
}

}  // namespace mb::cli

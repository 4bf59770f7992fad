// devices, record and play: the sound devices through the engine's exports; the device lists
// come from the wave layer the engine opens devices with, so the numbers agree.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/device_session.h"
#include "cli/engine.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "client/realtime_readout.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_limits.h"

namespace mb::cli {

namespace {

constexpr int32_t kBlock = MB_BLOCK_SAMPLES;
// The largest recording length in seconds. It is both the default and the upper bound for
// --seconds.
constexpr double kMaxRecordSeconds = static_cast<double>(MB_SV_RECORD_LIMIT) / MB_SAMPLE_RATE;
// The engine plays what it holds as its target voice, in whole blocks.
constexpr int64_t kPlayLimit = MB_TV_READ_LIMIT / kBlock * kBlock;

// Converts a sample count to seconds at MB_SAMPLE_RATE.
double SecondsOf(int64_t samples) { return static_cast<double>(samples) / MB_SAMPLE_RATE; }

// Seconds of sound that have left the speaker by now, from the playback device's clock.
double HeardSeconds() {
  // An invalid clock counts as nothing heard yet.
  const wave::DeviceClock clock = wave::CurrentClock(wave::Direction::Playback);
  if (!clock.valid) return 0;
  // clock.seconds is compared with SteadyNow as the time still to come for the frames counted. For
  // example, 2.0 s of frames with 0.3 s still to come gives 1.7 s heard. Both steps are clamped at
  // zero.
  const double stillComing = std::max(0.0, clock.seconds - client::SteadyNow());
  return std::max(0.0, SecondsOf(clock.frames) - stillComing);
}

}  // namespace

// Prints capture devices, then playback devices, each numbered from 0. Entry 0 is marked as the
// default.
int RunDevices(const Arguments& args) {
  std::optional<Options> options;
  if (const auto status = ParseCommandLine("devices", args, options)) return *status;
  if (!options->positional().empty()) return Usage("devices", "takes no arguments");
  if (const auto status = CheckAudioSetup("devices")) return *status;
  for (const auto& [direction, title] :
       {std::pair{wave::Direction::Capture, "capture devices:"},
        std::pair{wave::Direction::Playback, "playback devices:"}}) {
    std::printf("%s\n", title);
    const int32_t count = wave::DeviceCount(direction);
    if (count == 0) std::printf("  (none)\n");
    for (int32_t i = 0; i < count; ++i)
      std::printf("  %2d  %s%s\n", i, wave::DeviceName(direction, i).c_str(),
                  i == 0 ? "  (default)" : "");
  }
  return kExitOk;
}

int RunRecord(const Arguments& args) {
  std::optional<Options> options;
  if (const auto status = ParseCommandLine("record", args, options)) return *status;
  if (options->positional().size() != 1) return Usage("record", "needs one output file");
  // With no --seconds, the recording runs up to the limit.
  double seconds = kMaxRecordSeconds;
  if (const auto s = options->Value("seconds");
      s && !ParseNumber(*s, 0.01, kMaxRecordSeconds, seconds))
    return Usage("record", "--seconds takes a number from 0.01 to 115.9, not '" + *s + "'");
  OutputFile out;
  std::string problem;
  bool usage = false;
  // Prepare reports whether a problem is bad usage or a failure, which selects exit status 2 or 1.
  // The output is checked before any audio setup.
  if (!out.Prepare(options->positional()[0], options->Value("type"), problem, usage))
    return usage ? Usage("record", problem) : Failure("record", problem);
  if (const auto status = CheckAudioSetup("record")) return *status;
  int32_t device = 0;
  if (const auto status =
          DeviceOption("record", *options, "input", wave::Direction::Capture, device))
    return *status;

  // Rounded up to whole blocks so the recording covers at least the time asked for. With a
  // 1000-sample block, 2500 samples needs 3 blocks.
  const auto blocks = static_cast<int64_t>(std::ceil(seconds * MB_SAMPLE_RATE / kBlock));
  // The block limit is set before the engine starts recording.
  StopRecordingAfter(blocks);
  StartEngineForDevices();
  client::Engine& engine = TheEngine();
  engine.SetCaptureDevice(device);
  CatchInterrupt();
  // Recording runs until the engine stops by itself or is interrupted. The status line shows the
  // meter and the captured time, computed as CapturedBlocks times kBlock.
  RunStoppable([&] { engine.RecordSourceVoice(); }, [&] { engine.StopRecording(); },
               [] {
                 ShowStatus(Meter() + "  " + Seconds(SecondsOf(CapturedBlocks() * kBlock)));
                 return false;
               });
  FinishProgress();

  // An empty optional means the temporary folder had no room for the recording.
  const auto samples = client::TakeSourceVoiceFromEngine();
  if (!samples)
    return Failure("record",
                   "cannot take the recording from the engine: no room in the temporary folder");
  auto failure = DeviceFailure();
  // A recording that ended early by itself lost its device, also when the engine did not say so.
  const bool endedEarly = !Interrupted() &&
                          static_cast<int64_t>(samples->size()) < blocks * kBlock &&
                          samples->size() < static_cast<size_t>(MB_SV_RECORD_LIMIT);
  // Reaching the requested block count, or MB_SV_RECORD_LIMIT, is a normal end. Anything shorter
  // without an interrupt is reported as a lost capture device on the chosen device.
  if (!failure && endedEarly)
    failure = client::EngineMessage{client::EngineMessage::Kind::kCaptureLost, 0,
                                    wave::DeviceName(wave::Direction::Capture, device)};
  // Nothing is written when nothing was captured.
  if (samples->empty())
    return Failure("record", failure ? DescribeDeviceFailure(*failure) + "; nothing was recorded"
                                     : "nothing was recorded: the capture device gave no sound");
  // A partial recording is delivered before a device failure is reported, so the failure message
  // can name the file that holds it.
  if (!out.Deliver(*samples, problem)) return Failure("record", problem);
  Say("recorded " + Seconds(SecondsOf(static_cast<int64_t>(samples->size()))) + " into " +
      out.Name());
  if (failure)
    return Failure("record",
                   DescribeDeviceFailure(*failure) + "; what was recorded is in " + out.Name());
  return kExitOk;
}

int RunPlay(const Arguments& args) {
  std::optional<Options> options;
  if (const auto status = ParseCommandLine("play", args, options)) return *status;
  if (options->positional().size() != 1) return Usage("play", "needs one file to play");
  if (const auto status = CheckAudioSetup("play")) return *status;
  int32_t device = 0;
  if (const auto status =
          DeviceOption("play", *options, "output", wave::Direction::Playback, device))
    return *status;

  const std::string& file = options->positional()[0];
  client::AudioInput input;
  std::string problem;
  // Input is capped at kPlayLimit, a whole number of blocks within MB_TV_READ_LIMIT, so padding to
  // a whole block below can never pass that limit.
  if (!ReadInput(file, kPlayLimit, input, problem)) return Failure("play", problem);
  // The engine plays whole blocks: the last part of one is filled with silence.
  std::vector<int16_t>& samples = input.samples;
  // The length before padding. It sets the total shown and caps the progress, so the padding
  // silence is never counted as heard.
  const int64_t heard = static_cast<int64_t>(samples.size());
  // Rounds up to a whole block with zeros. With a 1000-sample block, 2500 samples become 3000.
  samples.resize((samples.size() + kBlock - 1) / kBlock * kBlock, 0);
  StartEngineForDevices();
  // The voice must be handed over before the device is chosen and playback starts.
  if (!client::HandTargetVoiceToEngine(samples))
    return Failure("play", "cannot hand " + InputName(file) +
                               " to the engine: no room in the temporary folder");
  client::Engine& engine = TheEngine();
  engine.SetPlaybackDevice(device);
  CatchInterrupt();
  const std::string total = Seconds(SecondsOf(heard));
  RunStoppable([&] { engine.PlayTargetVoice(); }, [&] { engine.StopPlayingTargetVoice(); },
               [&] {
                 // The min keeps the time shown from passing the total while the padding plays.
                 ShowStatus("playing " + Seconds(std::min(HeardSeconds(), SecondsOf(heard))) +
                            " of " + total);
                 return false;
               });
  FinishProgress();
  // Even a device failure that ended playback early turns into exit status 1 after the progress
  // line is finished.
  if (const auto failure = DeviceFailure()) return Failure("play", DescribeDeviceFailure(*failure));
  return kExitOk;
}

}  // namespace mb::cli

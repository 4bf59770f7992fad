/*
 * Gathers what the engine's callbacks report for device commands into one process-wide Collected,
 * guarded by its mutex. It holds the volume, the captured and played block counts, the first
 * device failure and the block timings, and the commands' polls read from it.
 * StartEngineForDevices resets the counts and registers OnMessage and OnProgress, so it must come
 * before any run whose counts are read. SIGINT, SIGTERM and SIGHUP only set an atomic flag, which
 * RunStoppable and the command loops poll. The progress callback also stops a recording itself
 * once gRecordBlocks blocks are captured.
 */
#include "cli/device_session.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

#include "cli/command.h"
#include "cli/engine.h"
#include "cli/progress.h"
#include "mimicbox/mb_limits.h"
#include "mimicbox/mb_reports.h"

namespace mb::cli {

namespace {

// The meter bar is 30 characters wide and spans levels 0 to kMeterTop.
constexpr int kMeterWidth = 30;
constexpr int kMeterTop = 200;  // the bar spans twice a good level
// The engine's level is 100 at a good peak (12288) and 266 at full scale; from this on the
// sound is clipped or about to be.
constexpr int kOverloadLevel = 260;

// Never destroyed: engine threads may still report while the process exits.
struct Collected {
  std::mutex lock;
  // -1 until the engine reports a volume; Meter shows it as 0.
  int volume = -1;
  int64_t capturedBlocks = 0;
  int64_t playedBlocks = 0;
  // Only the first device failure is kept; later ones are dropped.
  std::optional<client::EngineMessage> failure;
  client::BlockTimer blockTimes;
};
Collected& gCollected = *new Collected;

std::atomic<bool> gInterrupted{false};
std::atomic<bool> gShowStages{true};
// A recording stops itself once it holds this many blocks: asked for from the report of the
// block that completes it, since devices without a clock deliver faster than anyone polls.
std::atomic<int64_t> gRecordBlocks{INT64_MAX};

// Only stores to an atomic, which is all the handler does.
void OnInterrupt(int) { gInterrupted.store(true); }

// Messages go three ways: a volume replaces the last one, a device failure is kept only if none is
// held yet, and anything else goes to KeepEngineMessage.
void OnMessage(const char* text) {
  const client::EngineMessage message = client::ClassifyEngineMessage(text);
  if (message.kind == client::EngineMessage::Kind::kVolume) {
    std::lock_guard<std::mutex> guard(gCollected.lock);
    gCollected.volume = message.level;
  } else if (client::IsDeviceFailure(message.kind)) {
    std::lock_guard<std::mutex> guard(gCollected.lock);
    if (!gCollected.failure) gCollected.failure = message;
  } else {
    KeepEngineMessage(text);
  }
}

void OnProgress(int32_t done, int32_t total, const char* tag) {
  if (gShowStages.load()) ShowEngineProgress(done, total, tag);
  // Timings are reported for every progress call, even one without a tag; the block counts need a
  // tag.
  gCollected.blockTimes.Report(done, total, tag, client::SteadyNow());
  if (tag == nullptr) return;
  std::lock_guard<std::mutex> guard(gCollected.lock);
  if (std::strcmp(tag, MB_TAG_SV_RECORD) == 0) {
    // Runs on the engine's reporting thread with the lock held. After StopRecordingAfter(10), the
    // tenth record report stops the recording, and any later reports keep counting.
    if (++gCollected.capturedBlocks >= gRecordBlocks.load()) TheEngine().StopRecording();
  } else if (std::strcmp(tag, MB_TAG_FV_PLAY) == 0) {
    ++gCollected.playedBlocks;
  }
}

}  // namespace

void ShowStages(bool show) { gShowStages.store(show); }

void StartEngineForDevices() {
  {
    std::lock_guard<std::mutex> guard(gCollected.lock);
    // Cleared under the lock before Initialise, so a previous run's counts and failure cannot be
    // read as this run's.
    gCollected.volume = -1;
    gCollected.capturedBlocks = 0;
    gCollected.playedBlocks = 0;
    gCollected.failure.reset();
  }
  TheEngine().Initialise(OnMessage, OnProgress);
}

std::optional<int> DeviceOption(const char* command, const Options& options, const char* name,
                                wave::Direction direction, int32_t& device) {
  // The device stays 0 when the option is absent.
  device = 0;
  const auto value = options.Value(name);
  int64_t parsed = 0;
  // Any number from 0 to 1,000,000 parses; it is then checked against the actual device count.
  if (value && !ParseInteger(*value, 0, 1'000'000, parsed))
    return Usage(command,
                 std::string("--") + name + " needs a device number, not '" + *value + "'");
  device = static_cast<int32_t>(parsed);
  const int32_t count = wave::DeviceCount(direction);
  const std::string kind = direction == wave::Direction::Capture ? "capture" : "playback";
  // Only numbers below the count are devices; with no devices at all the message says there are
  // none.
  if (device < count) return std::nullopt;
  return Failure(command, count == 0 ? "no " + kind + " device (see 'mimicbox devices')"
                                     : "no " + kind + " device " + std::to_string(device) +
                                           " (see 'mimicbox devices')");
}

std::optional<int> CheckAudioSetup(const char* command) {
  const std::string error = wave::SetupError();
  // An empty setup error means audio can be used.
  if (error.empty()) return std::nullopt;
  return Failure(command, error);
}

void CatchInterrupt() {
  struct sigaction action {};
  // The same handler serves all three signals; the other sigaction fields stay zero from the
  // value-initialisation.
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool Interrupted() { return gInterrupted.load(); }

// Runs the operation on a worker thread while this thread polls every 20 ms. It calls stop at most
// once, on an interrupt or when stopWhen is true, then waits for the operation to end. The join
// keeps the by-reference captures alive until the worker finishes.
void RunStoppable(const std::function<void()>& operation, const std::function<void()>& stop,
                  const std::function<bool()>& stopWhen) {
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

void StopRecordingAfter(int64_t blocks) { gRecordBlocks.store(blocks); }

int64_t CapturedBlocks() {
  std::lock_guard<std::mutex> guard(gCollected.lock);
  return gCollected.capturedBlocks;
}

std::optional<client::EngineMessage> StoppedRealTimeDevice(int32_t input, int32_t output) {
  using Kind = client::EngineMessage::Kind;
  int64_t captured = 0, played = 0;
  {
    std::lock_guard<std::mutex> guard(gCollected.lock);
    captured = gCollected.capturedBlocks;
    played = gCollected.playedBlocks;
  }
  const int64_t stored = TheEngine().RealTimeStoreLength() / MB_BLOCK_SAMPLES;
  // A device counts as lost when the store holds more than one block beyond what its reports
  // counted; for example, 5 stored and 3 captured means capture is lost. Capture is checked before
  // playback.
  if (stored > captured + 1)
    return client::EngineMessage{Kind::kCaptureLost, 0,
                                 wave::DeviceName(wave::Direction::Capture, input)};
  if (stored > played + 1)
    return client::EngineMessage{Kind::kPlaybackLost, 0,
                                 wave::DeviceName(wave::Direction::Playback, output)};
  return std::nullopt;
}

std::string Meter() {
  int volume = 0;
  {
    std::lock_guard<std::mutex> guard(gCollected.lock);
    volume = std::max(gCollected.volume, 0);
  }
  // A volume of 100 fills 100 * 30 / 200 = 15 characters. Anything at 200 or above fills the bar,
  // and from kOverloadLevel on, OVERLOAD replaces the number.
  const int filled = std::min(volume, kMeterTop) * kMeterWidth / kMeterTop;
  const std::string bar =
      "volume [" + std::string(filled, '#') + std::string(kMeterWidth - filled, ' ') + "] ";
  return bar + (volume >= kOverloadLevel ? "OVERLOAD" : std::to_string(volume) + " %");
}

std::optional<client::EngineMessage> DeviceFailure() {
  std::lock_guard<std::mutex> guard(gCollected.lock);
  return gCollected.failure;
}

std::string DescribeDeviceFailure(const client::EngineMessage& failure) {
  using Kind = client::EngineMessage::Kind;
  // Both capture kinds name the capture device; every other kind is described as playback.
  const bool capture =
      failure.kind == Kind::kCaptureLost || failure.kind == Kind::kCaptureUnavailable;
  const bool lost = failure.kind == Kind::kCaptureLost || failure.kind == Kind::kPlaybackLost;
  const std::string why = failure.reason.empty() ? "" : " (" + failure.reason + ")";
  // For example, kPlaybackLost with detail "USB" and no reason gives "the playback device 'USB'
  // went away".
  return std::string("the ") + (capture ? "capture" : "playback") + " device '" + failure.detail +
         "' " + (lost ? "went away" : "could not be used") + why;
}

// Returned without taking the lock.
const client::BlockTimer& BlockTimes() { return gCollected.blockTimes; }

}  // namespace mb::cli

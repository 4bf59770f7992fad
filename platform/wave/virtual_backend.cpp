/*
 * Simulates sound devices in software. One process-wide VirtualBackend holds the configuration,
 * the source samples that capture reads and what playback writes. Each VirtualStream moves samples
 * between its BufferQueue and that backend, either at once when blocks are queued (immediate pace)
 * or one tick per period on its own clock thread (device pace). VirtualBackendFromSetting parses a
 * MIMICBOX_AUDIO setting into that backend. The virtual_audio functions configure and select it,
 * read back what was played, and make devices vanish, which Alive and Open then report.
 */
#include "platform/wave/virtual_backend.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "platform/wave/backend.h"
#include "platform/wave/stream_clock.h"
#include "platform/wave/wav_io.h"

namespace mb::wave {

namespace {

using virtual_audio::Config;
using virtual_audio::Pace;

// What a clock tick moves: one block, or one frame on a device opened with small buffering.
size_t TickSamples(Buffering buffering) { return buffering == Buffering::Small ? 2048 : 16384; }

class VirtualBackend final : public Backend {
 public:
  // Starts every configuration afresh: the source rewinds to its first sample, what was played is
  // forgotten, and all vanished directions and devices come back.
  void Configure(const Config& config, std::string playbackFile = {}, std::string error = {}) {
    std::lock_guard<std::mutex> guard(lock_);
    config_ = config;
    playbackFile_ = std::move(playbackFile);
    error_ = std::move(error);
    position_ = 0;
    played_.clear();
    playedOn_.clear();
    playedCount_ = 0;
    for (std::atomic<bool>& vanished : vanished_) vanished.store(false);
    for (std::atomic<uint64_t>& devices : vanishedDevices_) devices.store(0);
  }

  int32_t DeviceCount(Direction direction) override {
    std::lock_guard<std::mutex> guard(lock_);
    return direction == Direction::Capture ? config_.captureDevices : config_.playbackDevices;
  }

  std::string DeviceName(Direction direction, int32_t device) override {
    return std::string(direction == Direction::Capture ? "Virtual capture " : "Virtual playback ") +
           std::to_string(device);
  }

  Result Open(Direction direction, int32_t device, Buffering, BufferQueue& queue,
              std::unique_ptr<Stream>& stream) override;

  // Immediate pace never sleeps. Device pace shortens the sleep by the speed, so at speed 4 a 100
  // ms sleep lasts 25 ms. Any other pace sleeps the full time.
  void Sleep(int32_t ms) override {
    if (pace() == Pace::Immediate || ms <= 0) return;
    const double scale = pace() == Pace::Device ? speed() : 1.0;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / scale));
  }

  std::string SetupError() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return error_;
  }

  // The next `count` source samples.
  void TakeSource(int16_t* out, size_t count) {
    std::lock_guard<std::mutex> guard(lock_);
    // position_ runs on across calls and across capture devices. Past the end of the capture
    // samples, the generator is asked by absolute position, else silence is used: with 3 capture
    // samples, 5 taken from 0 give those 3, then generator(3) and generator(4).
    for (size_t i = 0; i < count; ++i, ++position_) {
      if (position_ < static_cast<int64_t>(config_.capture.size())) {
        out[i] = config_.capture[static_cast<size_t>(position_)];
      } else {
        out[i] = config_.generator ? config_.generator(position_) : int16_t{0};
      }
    }
  }

  void AddPlayed(int32_t device, const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> guard(lock_);
    // Counted even when keepPlayed is off, so PlayedCount works without keeping the samples.
    playedCount_ += static_cast<int64_t>(count);
    if (!config_.keepPlayed) return;
    played_.insert(played_.end(), samples, samples + count);
    std::vector<int16_t>& own = playedOn_[device];
    own.insert(own.end(), samples, samples + count);
  }

  // Rewrites the playback file of the MIMICBOX_AUDIO setting, if there is one.
  void SavePlayed() {
    std::lock_guard<std::mutex> guard(lock_);
    // Writes all of played_ each time, so each playback stream that closes leaves the file holding
    // everything kept since the last Configure or ClearPlayed.
    if (!playbackFile_.empty()) WriteWavFile(playbackFile_, played_);
  }

  std::vector<int16_t> Played() {
    std::lock_guard<std::mutex> guard(lock_);
    return played_;
  }
  std::vector<int16_t> PlayedOn(int32_t device) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto own = playedOn_.find(device);
    return own == playedOn_.end() ? std::vector<int16_t>{} : own->second;
  }
  void ClearPlayed() {
    std::lock_guard<std::mutex> guard(lock_);
    played_.clear();
    playedOn_.clear();
  }
  int64_t PlayedCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return playedCount_;
  }
  int64_t Position() {
    std::lock_guard<std::mutex> guard(lock_);
    return position_;
  }

  Pace pace() {
    std::lock_guard<std::mutex> guard(lock_);
    return config_.pace;
  }
  bool refuseStart() {
    std::lock_guard<std::mutex> guard(lock_);
    return config_.refuseStart;
  }
  std::function<void(Direction)> Opening() {
    std::lock_guard<std::mutex> guard(lock_);
    return config_.opening;
  }
  double speed() {
    std::lock_guard<std::mutex> guard(lock_);
    // A speed of zero or below means normal speed.
    return config_.speed > 0 ? config_.speed : 1.0;
  }

  // Per direction (capture, playback): set by Vanish, cleared by Configure; whole directions,
  // and single devices by their bit.
  std::atomic<bool> vanished_[2] = {false, false};
  std::atomic<uint64_t> vanishedDevices_[2] = {0, 0};
  std::atomic<bool>& Vanished(Direction direction) {
    return vanished_[direction == Direction::Capture ? 0 : 1];
  }
  std::atomic<uint64_t>& VanishedDevices(Direction direction) {
    return vanishedDevices_[direction == Direction::Capture ? 0 : 1];
  }
  bool Gone(Direction direction, int32_t device) {
    // Devices outside 0 to 63 have no bit, so only a whole direction vanishing ends them.
    const uint64_t bit = device >= 0 && device < 64 ? uint64_t{1} << device : 0;
    return Vanished(direction).load() || (VanishedDevices(direction).load() & bit) != 0;
  }

 private:
  mutable std::mutex lock_;
  Config config_;
  std::string playbackFile_;
  std::string error_;
  int64_t position_ = 0;
  std::vector<int16_t> played_;
  std::map<int32_t, std::vector<int16_t>> playedOn_;  // the same, per playback device
  int64_t playedCount_ = 0;
};

VirtualBackend& TheVirtualBackend() {
  static VirtualBackend* backend = new VirtualBackend;  // outlives every device and thread
  return *backend;
}

// Moves sound for one virtual device: at once when queued, or once per tick of its clock.
class VirtualStream final : public Stream {
 public:
  // Pace and refuseStart are read once here, so a later Configure does not change a stream already
  // open.
  VirtualStream(Direction direction, int32_t device, Buffering buffering, BufferQueue& queue,
                VirtualBackend& backend)
      : direction_(direction), device_(device), tick_(TickSamples(buffering)), queue_(queue),
        backend_(backend), pace_(backend.pace()), refuseStart_(backend.refuseStart()) {}

  ~VirtualStream() override {
    // Joins the clock thread before the members it uses go away. Playback then rewrites the
    // playback file with what has been played.
    Stop();
    if (direction_ == Direction::Playback) backend_.SavePlayed();
  }

  Result Start() override {
    if (refuseStart_) return kDeviceFailed;
    // The joinable check keeps a second Start from launching another clock. stopping_ is cleared
    // first so that a new thread after an earlier Stop does not return at once.
    if (pace_ == Pace::Device && !clock_.joinable()) {
      stopping_ = false;
      try {
        clock_ = std::thread([this] { RunClock(); });
      } catch (const std::exception&) {
        return kDeviceFailed;  // no thread for the clock: the device cannot run
      }
    }
    started_ = true;
    // Immediate pace moves whatever was queued before the start at once; later blocks move through
    // Queued.
    if (pace_ == Pace::Immediate) Pump(queue_.QueuedSamples());
    return kOk;
  }

  Result Stop() override {
    started_ = false;
    if (clock_.joinable()) {
      {
        std::lock_guard<std::mutex> guard(clockLock_);
        stopping_ = true;
      }
      clockWake_.notify_all();
      clock_.join();
    }
    return kOk;
  }

  bool Alive() const override { return !backend_.Gone(direction_, device_); }

  void Queued() override {
    // Only a started stream at immediate pace moves sound when told of new blocks; a device-paced
    // one waits for its clock.
    if (pace_ == Pace::Immediate && started_) Pump(queue_.QueuedSamples());
  }

  DeviceClock Clock() const override { return moved_.Read(); }

 private:
  void Pump(size_t count) {
    // Passes count as the wanted amount, so a queue that cannot supply or take all of it shows as
    // a shortfall in the clock, stamped with the time now. Capture advances the source by count
    // even when the queue takes fewer.
    if (count == 0 || !Alive()) return;
    std::vector<int16_t> samples(count);
    size_t moved = 0;
    if (direction_ == Direction::Capture) {
      backend_.TakeSource(samples.data(), count);
      moved = queue_.Fill(samples.data(), count);
    } else {
      moved = queue_.Drain(samples.data(), count);
      backend_.AddPlayed(device_, samples.data(), moved);
    }
    moved_.Moved(static_cast<int64_t>(moved), static_cast<int64_t>(count), SteadySeconds());
  }

  void RunClock() {
    // A tick lasts tick_ samples' time divided by the speed: at speed 2, ticks come twice as
    // often.
    const auto period = std::chrono::duration<double>(tick_ / double{kSampleRate} / backend_.speed());
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(clockLock_);
    while (true) {
      // Each deadline follows the last deadline, not the wake-up, so a late wake does not push
      // later ticks back.
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
      if (clockWake_.wait_until(lock, next, [this] { return stopping_; })) return;
      // Pump runs with clockLock_ held, so Stop cannot set stopping_ in the middle of a tick.
      Pump(tick_);
    }
  }

  const Direction direction_;
  const int32_t device_;
  const size_t tick_;
  BufferQueue& queue_;
  VirtualBackend& backend_;
  const Pace pace_;
  const bool refuseStart_;
  bool started_ = false;  // used by the opening thread only
  std::thread clock_;
  std::mutex clockLock_;
  std::condition_variable clockWake_;
  bool stopping_ = false;
  StreamClock moved_;
};

Result VirtualBackend::Open(Direction direction, int32_t device, Buffering buffering,
                            BufferQueue& queue, std::unique_ptr<Stream>& stream) {
  // The opening hook runs before the vanish check, so a device it vanishes fails to open.
  if (const std::function<void(Direction)> opening = Opening()) opening(direction);
  if (Gone(direction, device)) return kDeviceFailed;
  auto opened = std::make_unique<VirtualStream>(direction, device, buffering, queue, *this);
  // Playback starts at once, while capture waits for Start. A playback start that is refused hands
  // back no stream.
  const Result result = direction == Direction::Playback ? opened->Start() : kOk;
  if (result == kOk) stream = std::move(opened);
  return result;
}

// "key=value,key=value" of a MIMICBOX_AUDIO setting; false with a reason.
bool ParseSetting(const std::string& fields, Config& config, std::string& playbackFile,
                  std::string& error) {
  // A setting's pace defaults to device pace.
  config.pace = Pace::Device;
  size_t start = 0;
  while (start < fields.size()) {
    size_t comma = fields.find(',', start);
    if (comma == std::string::npos) comma = fields.size();
    // An empty field, as between two commas, has an empty key and fails as unknown. A value keeps
    // any later '=' signs.
    const std::string field = fields.substr(start, comma - start);
    start = comma + 1;
    const size_t equals = field.find('=');
    const std::string key = field.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : field.substr(equals + 1);
    if (key == "capture" && !value.empty()) {
      if (!ReadWavFile(value, config.capture, error)) return false;
    } else if (key == "playback" && !value.empty()) {
      playbackFile = value;
    } else if (key == "pace" && (value == "device" || value == "immediate")) {
      config.pace = value == "device" ? Pace::Device : Pace::Immediate;
    } else if (key == "speed" && !value.empty()) {
      char* end = nullptr;
      config.speed = std::strtod(value.c_str(), &end);
      // The end check rejects trailing text, and the negated range test also rejects NaN.
      if (*end != '\0' || !(config.speed > 0 && config.speed <= 1000)) {
        error = "speed must be a number above 0 and at most 1000";
        return false;
      }
    } else {
      error = "unknown field '" + field + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

Backend* VirtualBackendFromSetting(const std::string& setting) {
  // These, and an empty setting, give no virtual backend.
  if (setting.empty() || setting == "portaudio" || setting == "pulse") return nullptr;
  Config config;
  std::string playbackFile;
  std::string error;
  const std::string prefix = "virtual";
  // Accepts "virtual" alone or followed by ':'; a setting such as "virtualx" fails.
  bool ok = setting.compare(0, prefix.size(), prefix) == 0 &&
            (setting.size() == prefix.size() || setting[prefix.size()] == ':');
  if (!ok) {
    error = "expected 'pulse', 'portaudio' or 'virtual:…'";
  } else {
    const std::string fields = setting.size() > prefix.size() ? setting.substr(prefix.size() + 1) : "";
    ok = ParseSetting(fields, config, playbackFile, error);
  }
  if (!ok) {
    // A bad setting still returns the virtual backend, configured with no devices and with the
    // error kept for SetupError.
    config = Config{};
    config.captureDevices = 0;
    config.playbackDevices = 0;
    error = "MIMICBOX_AUDIO: " + error;
  }
  TheVirtualBackend().Configure(config, playbackFile, error);
  return &TheVirtualBackend();
}

namespace virtual_audio {

void Use(const Config& config) {
  TheVirtualBackend().Configure(config);
  SelectBackend(TheVirtualBackend());
}

std::vector<int16_t> Played() { return TheVirtualBackend().Played(); }
std::vector<int16_t> PlayedOn(int32_t device) { return TheVirtualBackend().PlayedOn(device); }
void ClearPlayed() { TheVirtualBackend().ClearPlayed(); }
int64_t PlayedSampleCount() { return TheVirtualBackend().PlayedCount(); }
int64_t CapturedSamples() { return TheVirtualBackend().Position(); }
void Vanish() {
  Vanish(Direction::Capture);
  Vanish(Direction::Playback);
}
void Vanish(Direction direction) { TheVirtualBackend().Vanished(direction).store(true); }
void Vanish(Direction direction, int32_t device) {
  // Devices outside 0 to 63 have no bit and are ignored.
  if (device >= 0 && device < 64) {
    TheVirtualBackend().VanishedDevices(direction).fetch_or(uint64_t{1} << device);
  }
}

}  // namespace virtual_audio

}  // namespace mb::wave

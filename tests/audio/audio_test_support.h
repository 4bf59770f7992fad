// Helpers of the audio tests: an engine initialised with callbacks that record every report,
// an operation given a deadline that only guards against a hang, and virtual devices.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "mimicbox/mb_engine.h"
#include "platform/wave/virtual_backend.h"
#include "tests/support/wait_for.h"

namespace mb::test {

struct Progress {
  int32_t done;
  int32_t total;
  std::string tag;
  bool operator==(const Progress& o) const {
    return std::tie(done, total, tag) == std::tie(o.done, o.total, o.tag);
  }
};

// Everything the engine reported, from any thread. `onProgress` runs inside the callback.
class Reports {
 public:
  static Reports& Get() {
    static Reports reports;
    return reports;
  }

  void Attach() {
    Clear();
    mb_sub_001(&Message, &ProgressReport);
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    messages_.clear();
    progress_.clear();
    onProgress = nullptr;
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> guard(lock_);
    return messages_;
  }
  // The recording meter's messages; without a database the calculation adds its own.
  std::vector<std::string> VolumeMessages() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> out;
    for (const std::string& m : messages_)
      if (m.rfind("Volume: ", 0) == 0) out.push_back(m);
    return out;
  }
  // What the engine said about devices that could not be used or went away.
  std::vector<std::string> DeviceReports() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> out;
    for (const std::string& m : messages_)
      if (m.rfind("Capture device ", 0) == 0 || m.rfind("Playback device ", 0) == 0) out.push_back(m);
    return out;
  }
  // Progress reports with `tag`.
  std::vector<Progress> ProgressOf(const std::string& tag) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Progress> out;
    for (const Progress& p : progress_)
      if (p.tag == tag) out.push_back(p);
    return out;
  }

  std::function<void(const Progress&)> onProgress;  // set before a run starts, or through OnProgress

  // Replaces the progress hook while engine threads may be reporting.
  void OnProgress(std::function<void(const Progress&)> hook) {
    std::lock_guard<std::mutex> guard(lock_);
    onProgress = std::move(hook);
  }

 private:
  static void Message(const char* text) {
    std::lock_guard<std::mutex> guard(Get().lock_);
    Get().messages_.emplace_back(text);
  }
  static void ProgressReport(int32_t done, int32_t total, const char* tag) {
    const Progress p{done, total, tag};
    std::function<void(const Progress&)> hook;
    {
      std::lock_guard<std::mutex> guard(Get().lock_);
      Get().progress_.push_back(p);
      hook = Get().onProgress;
    }
    if (hook) hook(p);
  }

  std::mutex lock_;
  std::vector<std::string> messages_;
  std::vector<Progress> progress_;
};

// Runs `operation` on its own thread; fails when it has not returned after `limit` (a hang,
// not a speed check). A hung operation is then released (devices unplugged, every stop asked
// for) and joined, so that the test can go on and report it.
inline testing::AssertionResult EndsByItself(const std::function<void()>& operation,
                                             std::chrono::seconds limit = std::chrono::seconds(20)) {
  std::atomic<bool> ended{false};
  std::thread runner([&] {
    operation();
    ended.store(true);
  });
  testing::AssertionResult byItself =
      WaitFor([&ended] { return ended.load(); }, limit, "the operation to return by itself");
  if (!byItself) {
    wave::virtual_audio::Vanish();
    for (void (*stop)() : {mb_sub_004, mb_sub_031, mb_sub_032, mb_sub_033, mb_sub_034, mb_sub_041})
      stop();
  }
  runner.join();
  return byItself;
}

// Virtual devices at once; `capture` is what the microphone hears.
inline wave::virtual_audio::Config ImmediateDevices(std::vector<int16_t> capture = {}) {
  wave::virtual_audio::Config config;
  config.pace = wave::virtual_audio::Pace::Immediate;
  config.capture = std::move(capture);
  return config;
}

// Virtual devices paced like hardware on a clock `speed` times faster than real time.
inline wave::virtual_audio::Config PacedDevices(double speed) {
  wave::virtual_audio::Config config;
  config.pace = wave::virtual_audio::Pace::Device;
  config.speed = speed;
  return config;
}

// Virtual devices that never finish a buffer by themselves.
inline wave::virtual_audio::Config HeldDevices() {
  wave::virtual_audio::Config config;
  config.pace = wave::virtual_audio::Pace::Held;
  return config;
}

}  // namespace mb::test

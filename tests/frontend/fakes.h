// A fake engine and a fake dialog sink for the window's tests: both record what they are
// asked, answer as configured, and are safe to call from worker threads.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/engine.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/output_microphone.h"
#include "mimicbox/mb_reports.h"
#include "tests/support/wait_for.h"

namespace quill::test {

class FakeEngine final : public mb::client::Engine {
 public:
  // Answers.
  std::atomic<bool> databaseLoads{true};
  std::atomic<bool> targetReadable{true};
  std::atomic<bool> buildSucceeds{true};
  std::atomic<bool> writesSucceed{true};
  std::string writeFailure;  // the reason a failed save gives; set before the save, not during
  std::atomic<int32_t> storeLength{0};
  // When set, recording and playing run until their stop request, as the real ones do.
  std::atomic<bool> blockUntilStopped{false};
  // While set, loading the database does not return; nor does building it.
  std::atomic<bool> holdLoading{false};
  std::atomic<bool> holdBuild{false};
  // Longest the fake waits for the test's release or stop: a test that forgets it fails.
  static constexpr std::chrono::seconds kHoldLimit{60};

  MB_MessageCallBack message = nullptr;
  MB_ProgressCallBack progress = nullptr;

  std::vector<std::string> Calls() {
    std::lock_guard guard(lock_);
    return calls_;
  }
  bool Called(const std::string& call) {
    std::lock_guard guard(lock_);
    return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
  }
  void ClearCalls() {
    std::lock_guard guard(lock_);
    calls_.clear();
  }
  std::optional<std::array<double, MB_EQ_BANDS>> LastGains() {
    std::lock_guard guard(lock_);
    return gains_;
  }

  void Initialise(MB_MessageCallBack m, MB_ProgressCallBack p) override {
    message = m;
    progress = p;
    Log("001");
  }
  void ForgetDatabase() override { Log("050"); }
  bool LoadDatabase(const std::string& path) override {
    Log("002 " + path);
    EXPECT_TRUE(mb::test::WaitFor([this] { return !holdLoading; }, kHoldLimit, "the test to release the load"));
    return databaseLoads;
  }
  bool ReadTargetVoice(const std::string& path) override { return Log("093 " + path), targetReadable.load(); }
  bool BuildDatabase() override {
    Log("046");
    EXPECT_TRUE(mb::test::WaitFor([this] { return !holdBuild; }, kHoldLimit, "the test to release the build"));
    if (progress) progress(50, 100, MB_TAG_TV_GET_SPECTRA);
    return buildSucceeds;
  }
  bool SaveDatabase(const std::string& path) override { return Log("020 " + path), writesSucceed.load(); }
  void SetCaptureDevice(int32_t device) override { Log("061 " + std::to_string(device)); }
  void SetPlaybackDevice(int32_t device) override { Log("062 " + std::to_string(device)); }
  void SetQuality(int32_t quality) override { Log("010 " + std::to_string(quality)); }
  void SetEqualiser(const std::array<double, MB_EQ_BANDS>& gains) override {
    std::lock_guard guard(lock_);
    gains_ = gains;
    calls_.push_back("076");
  }
  void ForgetSourceAnalysis() override { Log("051"); }
  // What a file offered as the recording gives; 006 is called when it is used.
  mb::client::RecordingFromFile fileRecording{true, "", 2.0, 2.0, false};
  mb::client::RecordingFromFile UseAudioFileAsRecording(const std::string& path) override {
    Log("file " + path);
    std::lock_guard guard(lock_);
    if (fileRecording.used) calls_.push_back("006");
    return fileRecording;
  }
  // What a recording reports as it begins; set before it starts.
  std::string recordingMessage = "Volume: 85";
  // The progress reports a recording sends (done, total), as the engine's loop does per block.
  std::vector<std::pair<int32_t, int32_t>> recordReports;
  void RecordSourceVoice() override {
    RunUntil(recordStop_, "030", [this] {
      if (message) message(recordingMessage.c_str());
      for (auto [done, total] : recordReports) progress(done, total, MB_TAG_SV_RECORD);
    });
  }
  void StopRecording() override { Log("031"), recordStop_ = true; }
  void PrepareTranslation() override { Log("045"); }
  void Translate() override {
    Log("011");
    if (progress) progress(37, 100, MB_TAG_FV_CALCULATE);
  }
  void StopTranslation() override { Log("040"); }
  void PlayResult() override {
    RunUntil(playStop_, "013", [this] {
      if (progress) progress(15, 100, MB_TAG_FV_PLAY);
    });
  }
  void PlayRealTimeStore() override { RunUntil(playStop_, "078"); }
  void StopPlaying() override { Log("079"), playStop_ = true; }
  void PlayTargetVoice() override { Log("021"); }
  void StopPlayingTargetVoice() override { Log("034"); }
  bool RealTimeRunning() override { return realTime_; }
  void StartRealTime() override { Log("003"), realTime_ = true; }
  bool StartRealTimeFrames(int32_t quality, int32_t input, int32_t output) override {
    Log("frames " + std::to_string(quality) + " " + std::to_string(input) + " " + std::to_string(output));
    realTime_ = true;
    return true;
  }
  void StopRealTime() override {
    Log("004");
    EndRealTimeByItself();
  }
  bool SetRealTimeGate(std::optional<double> thresholdDb) override {
    Log(thresholdDb ? "gate " + std::to_string(static_cast<int>(*thresholdDb)) : "gate off");
    return true;
  }
  bool SetRealTimeMonitor(std::optional<int32_t> device, int32_t volumePercent) override {
    Log(device ? "monitor " + std::to_string(*device) + " " + std::to_string(volumePercent)
               : "monitor off");
    return true;
  }
  // Logs what others do beside the engine's calls (FakeMicrophones), so that the order shows.
  void Note(std::string what) { Log(std::move(what)); }
  // As a run whose device went away ends, without a stop request.
  void EndRealTimeByItself() {
    realTime_ = false;
    storeLength = 44100;
  }
  // What the run measured; set it between ticks.
  void SetReadout(const mb::client::RealTimeReadout& readout) {
    std::lock_guard guard(lock_);
    readout_ = readout;
  }
  mb::client::RealTimeReadout ReadRealTime() override {
    std::lock_guard guard(lock_);
    return readout_;
  }
  int32_t RealTimeStoreLength() override { return storeLength; }
  bool SaveResult(const std::string& path, std::string& reason) override {
    return Log("075 " + path), Write(path, reason);
  }
  bool SaveRealTimeStore(const std::string& path, std::string& reason) override {
    return Log("077 " + path), Write(path, reason);
  }

 private:
  void Log(std::string call) {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
  }
  // Like the engine's loops: the flag is cleared at the start and polled until set. The call is
  // logged once the flag is cleared, so a stop after it is never lost.
  void RunUntil(std::atomic<bool>& stop, const char* call, const std::function<void()>& begun = [] {}) {
    stop = false;
    Log(call);
    begun();
    EXPECT_TRUE(mb::test::WaitFor([&] { return !blockUntilStopped || stop; }, kHoldLimit,
                                  std::string("the stop request of ") + call));
  }
  // A failed write leaves what the engine's does when it has no sound: the 44-byte header, and
  // gives `writeFailure` as its reason.
  bool Write(const std::string& path, std::string& reason) {
    std::ofstream out(path, std::ios::binary);
    if (!writesSucceed) return reason = writeFailure, out << std::string(44, 'h'), false;
    out << "RIFF fake wave with samples";
    return static_cast<bool>(out);
  }

  std::mutex lock_;
  std::vector<std::string> calls_;
  std::optional<std::array<double, MB_EQ_BANDS>> gains_;
  mb::client::RealTimeReadout readout_;
  std::atomic<bool> recordStop_{false};
  std::atomic<bool> playStop_{false};
  std::atomic<bool> realTime_{false};
};

// Virtual microphones as the sound server would make them, noted in the engine's calls as
// "microphone made" and "microphone dropped".
class FakeMicrophones {
 public:
  explicit FakeMicrophones(FakeEngine& engine) : engine_(engine) {}

  std::atomic<bool> offered{true};
  std::atomic<bool> refuses{false};  // making one fails, as a server that refuses the modules
  static constexpr int32_t kPlaybackDevice = 7;

  MicrophoneMaker Maker() {
    return {[this] { return offered.load(); },
            [this](std::string& problem) -> std::unique_ptr<Microphone> {
              if (refuses) {
                problem = "the sound server refused it (no such module)";
                return nullptr;
              }
              return std::make_unique<Made>(engine_);
            }};
  }

 private:
  class Made final : public Microphone {
   public:
    explicit Made(FakeEngine& engine) : engine_(engine) { engine_.Note("microphone made"); }
    ~Made() override { engine_.Note("microphone dropped"); }
    int32_t PlaybackDevice() const override { return kPlaybackDevice; }

   private:
    FakeEngine& engine_;
  };

  FakeEngine& engine_;
};

class FakeDialogs final : public Dialogs {
 public:
  std::deque<std::optional<std::string>> savePaths;  // answers of the save dialog, in turn
  std::deque<CloseAnswer> closeAnswers;               // answers to the close question, in turn

  void ShowMessage(const MessageBoxText& box) override {
    std::lock_guard guard(lock_);
    boxes_.push_back(box);
  }
  std::optional<std::string> AskSavePath(const std::string& suggestion) override {
    std::lock_guard guard(lock_);
    suggestions_.push_back(suggestion);
    if (savePaths.empty()) return std::nullopt;
    auto answer = savePaths.front();
    savePaths.pop_front();
    return answer;
  }
  CloseAnswer AskBeforeClosing(const std::string& question) override {
    std::lock_guard guard(lock_);
    questions_.push_back(question);
    if (closeAnswers.empty()) return CloseAnswer::Cancel;
    const CloseAnswer answer = closeAnswers.front();
    closeAnswers.pop_front();
    return answer;
  }
  // What the save dialog was opened with, and the close questions, in turn.
  std::vector<std::string> Suggestions() {
    std::lock_guard guard(lock_);
    return suggestions_;
  }
  std::vector<std::string> Questions() {
    std::lock_guard guard(lock_);
    return questions_;
  }
  std::vector<MessageBoxText> Boxes() {
    std::lock_guard guard(lock_);
    return boxes_;
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (const auto& box : Boxes()) captions.push_back(box.caption);
    return captions;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    boxes_.clear();
    questions_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<MessageBoxText> boxes_;
  std::vector<std::string> suggestions_;
  std::vector<std::string> questions_;
};

}  // namespace quill::test

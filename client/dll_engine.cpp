/*
 * Binds each Engine method to one engine export or client helper, passing paths through
 * WithEnginePath. Initialise puts KeepAndPassOn between the engine and the front end's message
 * callback. This keeps file failures for the calling thread, so SaveResult and SaveRealTimeStore
 * can report the engine's reason through ExplainFileFailure. UseAudioFileAsRecording decodes a
 * file in the client layer and hands the samples to the engine. ReadRealTime joins the engine's
 * counts with the playback device clock. The free functions list the wave layer's devices.
 */
#include "client/dll_engine.h"

#include <atomic>

#include "client/audio_excerpt.h"
#include "client/engine_path.h"
#include "client/file_failure.h"
#include "client/realtime_readout.h"
#include "client/realtime_start.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_limits.h"
#include "platform/wave/wave.h"

namespace mb::client {

namespace {

// The front end's message callback, behind the one the engine calls.
std::atomic<MB_MessageCallBack> g_passMessageOn{nullptr};

// Keeps a file failure's reason for the thread that called the export, then passes the
// message on.
void KeepAndPassOn(const char* text) {
  // A null text is not kept but is still passed on.
  if (text != nullptr) KeepFileFailure(text);
  // Loaded on every message, so a callback stored by a later Initialise takes effect. When no
  // callback is stored, nothing is passed on.
  if (MB_MessageCallBack message = g_passMessageOn.load()) message(text);
}

// The export `save` of the sound at `path`; `reason` receives the engine's on failure.
bool SaveExplained(const std::string& path, bool (*save)(const char16_t*), std::string& reason) {
  // On failure, `reason` gets the failure kept for this thread while the save ran.
  return ExplainFileFailure([&] { return WithEnginePath(path, save); }, reason);
}

}  // namespace

void DllEngine::Initialise(MB_MessageCallBack message, MB_ProgressCallBack progress) {
  // Stored before the engine starts, so messages sent during initialisation already reach the
  // front end.
  g_passMessageOn.store(message);
  mb_sub_001(KeepAndPassOn, progress);
}
void DllEngine::ForgetDatabase() { mb_sub_050(); }
bool DllEngine::LoadDatabase(const std::string& path) {
  return WithEnginePath(path, [](const char16_t* p) { return mb_sub_002(p, u""); });
}
bool DllEngine::ReadTargetVoice(const std::string& path) {
  return WithEnginePath(path, mb_sub_093);
}
bool DllEngine::BuildDatabase() { return mb_sub_046(true, true); }
bool DllEngine::SaveDatabase(const std::string& path) {
  return WithEnginePath(path, [](const char16_t* p) { return mb_sub_020(p, u""); });
}
void DllEngine::SetCaptureDevice(int32_t device) { mb_sub_061(device); }
void DllEngine::SetPlaybackDevice(int32_t device) { mb_sub_062(device); }
void DllEngine::SetQuality(int32_t quality) { mb_sub_010(quality); }
void DllEngine::SetEqualiser(const std::array<double, MB_EQ_BANDS>& gains) {
  mb_sub_076(gains.data());
}
void DllEngine::ForgetSourceAnalysis() { mb_sub_051(); }
RecordingFromFile DllEngine::UseAudioFileAsRecording(const std::string& path) {
  AudioInput input;
  RecordingFromFile recording;
  // The decode is limited to what a recording holds, and `cut` records whether the file was
  // longer. On any failure the engine is never called, so its recording is unchanged.
  if (ReadAudioFileStart(path, MB_VOICE_USABLE, input, recording.cut, recording.error) !=
      AudioReadStatus::kOk) {
    return recording;
  }
  if (input.samples.empty()) return {false, path + " holds no sound"};
  // If the hand-over fails, `used` stays false.
  if (!HandSourceVoiceToEngine(input.samples))
    return {false, "the engine could not take the sound"};
  recording.used = true;
  // For example, 88200 samples give 2.0 seconds; `fileSeconds` keeps the whole file's length,
  // which exceeds this when the file was cut.
  recording.seconds = static_cast<double>(input.samples.size()) / MB_SAMPLE_RATE;
  recording.fileSeconds = input.inputSeconds;
  return recording;
}
void DllEngine::RecordSourceVoice() { mb_sub_030(); }
void DllEngine::StopRecording() { mb_sub_031(); }
void DllEngine::PrepareTranslation() { mb_sub_045(); }
void DllEngine::Translate() { mb_sub_011(); }
void DllEngine::StopTranslation() { mb_sub_040(); }
void DllEngine::PlayResult() { mb_sub_013(); }
void DllEngine::PlayRealTimeStore() { mb_sub_078(); }
void DllEngine::StopPlaying() { mb_sub_079(); }
void DllEngine::PlayTargetVoice() { mb_sub_021(); }
void DllEngine::StopPlayingTargetVoice() { mb_sub_034(); }
bool DllEngine::RealTimeRunning() { return mb_sub_005(); }
void DllEngine::StartRealTime() { mb_sub_003(false); }
bool DllEngine::StartRealTimeFrames(int32_t quality, int32_t input, int32_t output) {
  // Qualified because the member StartRealTime hides the client function of the same name; the
  // same holds for the gate and monitor setters below.
  return mb::client::StartRealTime(RealTimeMode::Frames, quality, input, output);
}
void DllEngine::StopRealTime() { mb_sub_004(); }
bool DllEngine::SetRealTimeGate(std::optional<double> thresholdDb) {
  return mb::client::SetRealTimeGate(thresholdDb);
}
bool DllEngine::SetRealTimeMonitor(std::optional<int32_t> device, int32_t volumePercent) {
  return mb::client::SetRealTimeMonitor(device, volumePercent);
}
RealTimeReadout DllEngine::ReadRealTime() {
  RealTimeReadout readout;
  const RealTimeCounts counts = ReadRealTimeCounts();
  readout.lateFramesDropped = counts.lateFramesDropped;
  readout.capturedFramesSkipped = counts.capturedFramesSkipped;
  readout.delaySeconds = CurrentCaptureToSoundSeconds(counts.unplayedSamples);
  // Without a valid playback clock `lateBlocks` stays empty, and RealTimeReadout::Update then
  // keeps the earlier value.
  if (const wave::DeviceClock playback = wave::CurrentClock(wave::Direction::Playback);
      playback.valid) {
    readout.lateBlocks = playback.gaps;
  }
  return readout;
}
int32_t DllEngine::RealTimeStoreLength() { return mb_sub_080(); }
bool DllEngine::SaveResult(const std::string& path, std::string& reason) {
  return SaveExplained(path, mb_sub_075, reason);
}
bool DllEngine::SaveRealTimeStore(const std::string& path, std::string& reason) {
  return SaveExplained(path, mb_sub_077, reason);
}

namespace {

mb::wave::Direction WaveDirection(bool capture) {
  return capture ? mb::wave::Direction::Capture : mb::wave::Direction::Playback;
}

}  // namespace

std::vector<std::string> WaveDeviceNames(bool capture) {
  const auto direction = WaveDirection(capture);
  // Refreshed before counting, so the count and the names come from the same listing.
  mb::wave::RefreshDevices();
  std::vector<std::string> names;
  for (int32_t device = 0; device < mb::wave::DeviceCount(direction); ++device) {
    names.push_back(mb::wave::DeviceName(direction, device));
  }
  return names;
}

std::string WaveDefaultDeviceName(bool capture) {
  return mb::wave::DefaultDeviceName(WaveDirection(capture));
}

// Polling this and comparing it with the last value read tells when to call WaveDeviceNames again.
uint64_t WaveDeviceGeneration() { return mb::wave::DeviceListGeneration(); }

}  // namespace mb::client

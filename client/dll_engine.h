// The engine operations bound to the exports of MB_Engine_DLL.
#pragma once

#include <string>
#include <vector>

#include "client/engine.h"

namespace mb::client {

// A path that cannot be handed to the engine (client/engine_path.h) fails its operation. The
// message callback given to Initialise receives every message; file failures are also kept for
// the thread that met them (client/file_failure.h), so the saves can say why they failed.
class DllEngine : public Engine {
 public:
  void Initialise(MB_MessageCallBack message, MB_ProgressCallBack progress) override;
  void ForgetDatabase() override;
  bool LoadDatabase(const std::string& path) override;
  bool ReadTargetVoice(const std::string& path) override;
  bool BuildDatabase() override;
  bool SaveDatabase(const std::string& path) override;
  void SetCaptureDevice(int32_t device) override;
  void SetPlaybackDevice(int32_t device) override;
  void SetQuality(int32_t quality) override;
  void SetEqualiser(const std::array<double, MB_EQ_BANDS>& gains) override;
  void ForgetSourceAnalysis() override;
  RecordingFromFile UseAudioFileAsRecording(const std::string& path) override;
  void RecordSourceVoice() override;
  void StopRecording() override;
  void PrepareTranslation() override;
  void Translate() override;
  void StopTranslation() override;
  void PlayResult() override;
  void PlayRealTimeStore() override;
  void StopPlaying() override;
  void PlayTargetVoice() override;
  void StopPlayingTargetVoice() override;
  bool RealTimeRunning() override;
  void StartRealTime() override;
  bool StartRealTimeFrames(int32_t quality, int32_t input, int32_t output) override;
  void StopRealTime() override;
  bool SetRealTimeGate(std::optional<double> thresholdDb) override;
  bool SetRealTimeMonitor(std::optional<int32_t> device, int32_t volumePercent) override;
  RealTimeReadout ReadRealTime() override;
  int32_t RealTimeStoreLength() override;
  bool SaveResult(const std::string& path, std::string& reason) override;
  bool SaveRealTimeStore(const std::string& path, std::string& reason) override;
};

// Raw device names of the wave-audio layer as the sound server lists them now, entry i being
// device number i (numbers never change while the program runs).
std::vector<std::string> WaveDeviceNames(bool capture);
// The name of the device that device 0 ("default") stands for, as of the last WaveDeviceNames;
// empty where the wave layer cannot tell.
std::string WaveDefaultDeviceName(bool capture);
// Rises whenever a device came or went, a default moved or the sound server came or went; read
// the names again when it has. Cheap: meant to be polled.
uint64_t WaveDeviceGeneration();

}  // namespace mb::client

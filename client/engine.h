// The engine operations both front ends use, one named method per export (numbers in the
// comments), and the one that reaches the engine through the client layer (a file as the
// recording). The programs bind them to MB_Engine_DLL (DllEngine); tests put a fake behind them.
// Thread rules are the exports': one operation at a time, stops/setters/queries from anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mimicbox/mb_engine.h"
#include "mimicbox/mb_limits.h"

namespace mb::client {

struct RecordingFromFile {
  bool used = false;
  std::string error;       // why the file was not used
  double seconds = 0;      // the recording's length
  double fileSeconds = 0;  // the file's
  bool cut = false;        // the file was longer than a recording holds
};

// What a real-time run measured so far, read from the devices' clocks and the engine's counts
// (client/realtime_readout.h, client/realtime_start.h). Nothing where the clocks cannot tell:
// no device open, or no sound moved yet.
struct RealTimeReadout {
  std::optional<double> delaySeconds;  // capture to sound
  std::optional<int64_t> lateBlocks;   // the times playback ran dry once sound had begun
  int64_t lateFramesDropped = 0;       // frame mode: frames cut because they were late
  int64_t capturedFramesSkipped = 0;   // frame mode: captured frames skipped to keep up

  // Takes the newer `now`, keeping what it could not tell from before.
  void Update(const RealTimeReadout& now) {
    if (now.delaySeconds) delaySeconds = now.delaySeconds;
    if (now.lateBlocks) lateBlocks = now.lateBlocks;
    lateFramesDropped = now.lateFramesDropped;
    capturedFramesSkipped = now.capturedFramesSkipped;
  }
};

class Engine {
 public:
  virtual ~Engine() = default;

  virtual void Initialise(MB_MessageCallBack message, MB_ProgressCallBack progress) = 0;  // 001
  virtual void ForgetDatabase() = 0;                                                      // 050
  virtual bool LoadDatabase(const std::string& path) = 0;                                 // 002
  virtual bool ReadTargetVoice(const std::string& path) = 0;                              // 093
  virtual bool BuildDatabase() = 0;                        // 046(true, true)
  virtual bool SaveDatabase(const std::string& path) = 0;  // 020

  virtual void SetCaptureDevice(int32_t device) = 0;                            // 061
  virtual void SetPlaybackDevice(int32_t device) = 0;                           // 062
  virtual void SetQuality(int32_t quality) = 0;                                 // 010
  virtual void SetEqualiser(const std::array<double, MB_EQ_BANDS>& gains) = 0;  // 076

  virtual void ForgetSourceAnalysis() = 0;  // 051
  // The audio file at `path` becomes the recording (SVSamples): decoded by the client layer as
  // the command-line tool decodes its input, cut to what a recording holds (MB_VOICE_USABLE),
  // then 006 reads it from a source-voice file. The recording is unchanged when this fails.
  virtual RecordingFromFile UseAudioFileAsRecording(const std::string& path) = 0;
  virtual void RecordSourceVoice() = 0;       // 030, until stopped
  virtual void StopRecording() = 0;           // 031
  virtual void PrepareTranslation() = 0;      // 045, no work
  virtual void Translate() = 0;               // 011, until done or stopped
  virtual void StopTranslation() = 0;         // 040
  virtual void PlayResult() = 0;              // 013, until done or stopped
  virtual void PlayRealTimeStore() = 0;       // 078, until done or stopped
  virtual void StopPlaying() = 0;             // 079
  virtual void PlayTargetVoice() = 0;         // 021, until done or stopped
  virtual void StopPlayingTargetVoice() = 0;  // 034

  virtual bool RealTimeRunning() = 0;  // 005
  virtual void StartRealTime() = 0;    // 003(false)
  // The frame mode (client/realtime_start.h) on these devices at this quality, which it sets
  // itself; false when it ended at its start (the engine's message says why).
  virtual bool StartRealTimeFrames(int32_t quality, int32_t input,
                                   int32_t output) = 0;  // mbx_realtime_start
  virtual void StopRealTime() = 0;                       // 004
  // Live options for the runs started from now on; false, changing nothing, for a value out of
  // range (client/realtime_start.h).
  virtual bool SetRealTimeGate(std::optional<double> thresholdDb) = 0;  // mbx_realtime_set_gate
  virtual bool SetRealTimeMonitor(std::optional<int32_t> device,
                                  int32_t volumePercent) = 0;  // mbx_realtime_set_monitor
  virtual RealTimeReadout ReadRealTime() = 0;            // device clocks, mbx_realtime_counts
  virtual int32_t RealTimeStoreLength() = 0;             // 080

  // On failure `reason` receives the engine's reason (the system's text, such as "No space left
  // on device"), or stays empty when it gave none (nothing to save).
  virtual bool SaveResult(const std::string& path, std::string& reason) = 0;         // 075
  virtual bool SaveRealTimeStore(const std::string& path, std::string& reason) = 0;  // 077
};

}  // namespace mb::client

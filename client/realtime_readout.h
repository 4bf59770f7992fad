// What a real-time run can tell its user, measured the same way by mimicbox's status line and
// --stats and by the loopback benchmark:
//  - capture to sound: the pipeline plays, block for block, the translation of the block
//    captured at the same index, so playback sample n is the translation of capture sample n.
//    With the capture clock at (Cf samples, the last entering at Ct) and the playback clock at
//    (Pf samples, the last leaving the device at Pt), sample Pf - 1 entered (Cf - Pf) / 44100 s
//    before Ct and leaves at Pt: latency = (Pt - Ct) + (Cf - Pf) / 44100. Samples the capture
//    device dropped while the pipeline was stalled are not counted, so a stalled run reads low.
//    The frame mode never plays some captured samples (a late frame cut, a captured frame
//    skipped; mbx_realtime_counts, client/realtime_start.h): sample Pf - 1 is then capture
//    sample Pf - 1 + U, U those unplayed samples, and latency = (Pt - Ct) + (Cf - Pf - U) / 44100.
//  - block processing time: from the first analysis report of a block ("MB_SV_GetSpectra") to
//    the calculation's 100 % of the same block, on the processing thread; p50 and p99.
//  - late blocks: the times playback ran dry once sound had begun (the playback clock's gaps).
// BlockTimer is fed from the engine's callbacks (any thread) and read from another; it locks.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/wave/wave.h"

namespace mb::client {

// Now, on the clock the device clocks use (std::chrono::steady_clock), in seconds.
double SteadyNow();

// Seconds from capture to sound from the two clocks, `unplayedSamples` captured samples having
// never been played; nothing while either clock is not valid.
std::optional<double> CaptureToSoundSeconds(const wave::DeviceClock& capture,
                                            const wave::DeviceClock& playback,
                                            int64_t unplayedSamples = 0);
// The same, from the clocks of the devices open now.
std::optional<double> CurrentCaptureToSoundSeconds(int64_t unplayedSamples = 0);

class BlockTimer {
 public:
  // One engine progress report, at `seconds` on a steady clock.
  void Report(int32_t done, int32_t total, const char* tag, double seconds);

  struct Summary {
    int64_t blocks = 0;
    double p50 = 0;  // seconds
    double p99 = 0;
  };
  Summary Summarise() const;

 private:
  mutable std::mutex lock_;
  std::optional<double> blockStart_;
  std::vector<double> durations_;
};

// The value below which the fraction `q` (0 … 1) of `values` lies (the nearest rank); 0 for none.
double Percentile(std::vector<double> values, double q);

}  // namespace mb::client

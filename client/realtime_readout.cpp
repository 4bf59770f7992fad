/*
 * Turns the two device clocks into a capture-to-sound delay and times blocks from engine progress
 * reports. BlockTimer keeps one open start time plus every finished duration under its mutex, so
 * Report may run on the engine's threads while Summarise runs elsewhere. Percentiles are taken by
 * the nearest rank on a sorted copy.
 */
#include "client/realtime_readout.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "mimicbox/mb_limits.h"
#include "mimicbox/mb_reports.h"

namespace mb::client {

double SteadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::optional<double> CaptureToSoundSeconds(const wave::DeviceClock& capture,
                                            const wave::DeviceClock& playback,
                                            int64_t unplayedSamples) {
  double seconds = 0;
  // Converts the platform's bool-and-output form into an optional, empty while either clock is
  // invalid.
  if (!wave::CaptureToSoundSeconds(capture, playback, unplayedSamples, seconds))
    return std::nullopt;
  return seconds;
}

std::optional<double> CurrentCaptureToSoundSeconds(int64_t unplayedSamples) {
  const wave::DeviceClock playback = wave::CurrentClock(wave::Direction::Playback);
  const wave::DeviceClock capture = wave::CurrentClock(wave::Direction::Capture);
  return CaptureToSoundSeconds(capture, playback, unplayedSamples);
}

void BlockTimer::Report(int32_t done, int32_t total, const char* tag, double seconds) {
  if (tag == nullptr) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (std::strcmp(tag, MB_TAG_SV_GET_SPECTRA) == 0) {
    // Only the first analysis report of a block sets the start; later ones before the calculation
    // finishes leave it as it was.
    if (!blockStart_) blockStart_ = seconds;
  } else if (std::strcmp(tag, MB_TAG_FV_CALCULATE) == 0 && done >= total && total > 0 &&
             blockStart_) {
    // Only a finished calculation (done reaching a positive total) that has a start closes a
    // block; the reset lets the next analysis report begin the next block.
    durations_.push_back(seconds - *blockStart_);
    blockStart_.reset();
  }
}

BlockTimer::Summary BlockTimer::Summarise() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Percentile takes its vector by value, so the sort works on copies and the stored order is
  // untouched.
  return {static_cast<int64_t>(durations_.size()), Percentile(durations_, 0.5),
          Percentile(durations_, 0.99)};
}

double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank: with 10 values, q 0.5 gives rank 5 (values[4]) and q 0.99 gives ceil(9.9) = 10,
  // the largest; q 0 gives rank 0, clamped to 1.
  const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

}  // namespace mb::client

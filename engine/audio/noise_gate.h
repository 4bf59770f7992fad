// The noise gate: capture that stays below a threshold (dBFS, −90 … 0) becomes silence before it
// is levelled and translated, so room noise between words is not levelled up and imitated.
// Pure: no threads, no devices; the state is kept across calls, so blocks of any size give the
// same stream as one call over the whole signal. The rule is in docs/audio.md ("Noise gate").
//
// The output is the input delayed by kLookahead samples: the gate opens that far ahead of the
// first sample at or above the threshold, so the start of a word comes through whole.
#pragma once

#include <cstdint>
#include <optional>

namespace mb {

class NoiseGate {
 public:
  static constexpr double kLowestThresholdDb = -90.0;
  static constexpr double kHighestThresholdDb = 0.0;
  static constexpr int32_t kLookahead = 512;     // 11.6 ms
  static constexpr double kHysteresisDb = 6.0;   // the closing level lies this far below
  static constexpr int32_t kHoldSamples = 8820;  // 200 ms below the closing level
  static constexpr int32_t kFadeSamples = 220;   // 5 ms fades at the transitions

  // True for a threshold within −90 … 0 dBFS (NaN is not).
  static bool ValidThreshold(double thresholdDb);
  // A closed gate with an empty delay line; nothing for a threshold ValidThreshold refuses.
  static std::optional<NoiseGate> Make(double thresholdDb);

  // Gates `count` samples of the stream: `out[i]` is the input kLookahead samples earlier (the
  // first kLookahead samples after Make or Reset come from silence). `in` and `out` may be the
  // same buffer.
  void Process(const int16_t* in, int16_t* out, int32_t count);
  // Back to the state Make gives: closed, the delay line silent.
  void Reset();

 private:
  explicit NoiseGate(double thresholdDb);
  int16_t Step(int16_t sample);

  double openLevel_;   // |sample| at which the gate opens
  double closeLevel_;  // |sample| that keeps it open
  int16_t delay_[kLookahead] = {};
  int32_t delayPosition_ = 0;
  bool open_ = false;
  int32_t quietRun_ = 0;  // samples in a row below closeLevel_ (capped)
  int32_t gain_ = 0;      // 0 … kFadeSamples: the fade's position
};

}  // namespace mb

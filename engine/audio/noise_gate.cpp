#include "engine/audio/noise_gate.h"

#include <cmath>
#include <cstdlib>

namespace mb {

namespace {

// The sample magnitude of a level in dBFS (0 dBFS: 32768).
double Amplitude(double db) { return 32768.0 * std::pow(10.0, db / 20.0); }

// The quiet run that closes the gate: the hold, counted from the output's side of the delay line.
constexpr int32_t kClosingRun = NoiseGate::kHoldSamples + NoiseGate::kLookahead;

}  // namespace

bool NoiseGate::ValidThreshold(double thresholdDb) {
  return thresholdDb >= kLowestThresholdDb && thresholdDb <= kHighestThresholdDb;
}

std::optional<NoiseGate> NoiseGate::Make(double thresholdDb) {
  if (!ValidThreshold(thresholdDb)) return std::nullopt;
  return NoiseGate(thresholdDb);
}

NoiseGate::NoiseGate(double thresholdDb)
    : openLevel_(Amplitude(thresholdDb)), closeLevel_(Amplitude(thresholdDb - kHysteresisDb)) {}

void NoiseGate::Reset() {
  for (int16_t& s : delay_) s = 0;
  delayPosition_ = 0;
  open_ = false;
  quietRun_ = 0;
  gain_ = 0;
}

void NoiseGate::Process(const int16_t* in, int16_t* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = Step(in[i]);
}

// Decides on the newest sample, then lets the one kLookahead samples older out at the fade's
// gain (integer arithmetic, truncated toward zero).
int16_t NoiseGate::Step(int16_t sample) {
  const double magnitude = std::abs(static_cast<int32_t>(sample));
  if (magnitude >= closeLevel_) {
    quietRun_ = 0;
  } else if (quietRun_ <= kClosingRun) {
    ++quietRun_;
  }
  if (magnitude >= openLevel_) open_ = true;
  if (quietRun_ > kClosingRun) open_ = false;

  if (open_ && gain_ < kFadeSamples) ++gain_;
  if (!open_ && gain_ > 0) --gain_;

  const int16_t delayed = delay_[delayPosition_];
  delay_[delayPosition_] = sample;
  delayPosition_ = (delayPosition_ + 1) % kLookahead;
  return static_cast<int16_t>(static_cast<int32_t>(delayed) * gain_ / kFadeSamples);
}

}  // namespace mb

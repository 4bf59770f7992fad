/*
 * Computes one frame's 564 band values with FFTW, as the benchmarks' peer of the engine's frame
 * analysis. The constructor plans a 2048-point real transform and builds a Hamming window once,
 * and FrameBands reuses both for every frame.
 */
#include "bench/analysis/fftw_peer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

namespace mb::bench {

struct FftwPeer::State {
  double* input;
  fftw_complex* output;
  fftw_plan plan;
  double window[2048];
  double power[1032];
};

FftwPeer::FftwPeer() : state_(new State) {
  state_->input = fftw_alloc_real(2048);
  state_->output = fftw_alloc_complex(1025);
  // FFTW_MEASURE may overwrite the arrays while planning, so the plan is made before any frame is
  // loaded.
  state_->plan = fftw_plan_dft_r2c_1d(2048, state_->input, state_->output, FFTW_MEASURE);
  for (int j = 0; j < 2048; ++j)
    state_->window[j] = 0.54 - std::cos((j * 6.283185307179586) / 2047.0) * 0.46;
}

FftwPeer::~FftwPeer() {
  fftw_destroy_plan(state_->plan);
  fftw_free(state_->output);
  fftw_free(state_->input);
  delete state_;
}

void FftwPeer::FrameBands(const int16_t* frame, uint16_t* bands) {
  State& s = *state_;
  for (int j = 0; j < 2048; ++j) s.input[j] = s.window[j] * frame[j];
  fftw_execute(s.plan);
  for (int k = 0; k <= 1024; ++k)
    s.power[k] = s.output[k][0] * s.output[k][0] + s.output[k][1] * s.output[k][1];
  // Mirrors bins 1023 down to 1017 into 1025 to 1031, so the last band, which reads 1022 to 1031,
  // stays inside power.
  for (int k = 1025; k < 1032; ++k) s.power[k] = s.power[2048 - k];
  for (int k = 0; k < 512; ++k)
    bands[k] = static_cast<uint16_t>(
        std::min(static_cast<int>(std::sqrt(s.power[k]) * 0.00390625), 65535));
  for (int b = 0; b < 52; ++b) {
    double largest = 0.0;
    for (int i = 0; i < 10; ++i) largest = std::max(largest, s.power[512 + 10 * b + i]);
    bands[512 + b] =
        static_cast<uint16_t>(std::min(static_cast<int>(std::sqrt(largest) * 0.00390625), 65535));
  }
}

}  // namespace mb::bench

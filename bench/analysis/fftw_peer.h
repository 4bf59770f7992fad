// The peer of the frame analysis: FFTW's 2048-point real-to-complex transform with a
// vectorised window, magnitudes and band folding (benchmark only).
#pragma once

#include <cstdint>

namespace mb::bench {

class FftwPeer {
 public:
  FftwPeer();
  ~FftwPeer();
  FftwPeer(const FftwPeer&) = delete;
  FftwPeer& operator=(const FftwPeer&) = delete;
  void FrameBands(const int16_t* frame, uint16_t* bands);

 private:
  struct State;
  State* state_;
};

}  // namespace mb::bench

/*
 * Builds the gain by repeated multiplication: position 3 gives 0.25 × 1.33 × 1.33 = 0.442225.
 */
#include "client/equaliser_gain.h"

namespace mb::client {

double EQTrackBarValueToEQValue(int32_t position) {
  double gain = 0.25;
  for (int32_t step = 2; step <= position; ++step) gain *= 1.33;
  return gain;
}

}  // namespace mb::client

// What the status line adds to the recording volume during a real-time run: the delay from
// capture to sound and, once any came late, how many blocks (or frames) did, the stutter a
// quality number too low for the computer makes.
#pragma once

#include <string>

#include "client/engine.h"

namespace quill {

// "   delay 0.44 s", then "   3 late blocks" (the frame mode: "   12 frames dropped", the late
// frames cut and the captured frames skipped); empty until the delay is measured.
std::string RealTimeStatusText(const mb::client::RealTimeReadout& readout, bool frames);

}  // namespace quill

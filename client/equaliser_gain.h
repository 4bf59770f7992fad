// The equaliser's slider scale, shared by the window's sliders and the tool's --eq so that a
// position means the same gain in both: positions 1 … 11, and the gain each hands the engine.
#pragma once

#include <cstdint>

namespace mb::client {

inline constexpr int32_t kEQSliderMinimum = 1;
inline constexpr int32_t kEQSliderMaximum = 11;

// 0.25, multiplied by 1.33 once per position above 1, in double and step by step (never as a
// power, whose rounding differs); 0.25 for position 1 and below.
double EQTrackBarValueToEQValue(int32_t position);

}  // namespace mb::client

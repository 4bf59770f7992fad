// Levelling and target shaping exactly as their steps read: the reference the engine's
// vectorised loops are compared with.
#pragma once

#include <cstdint>

namespace mb::oracle {

void NormaliseLevel(int16_t* samples, int32_t count, int32_t minimumPeak);

// On `samples` holding n valid samples and room for at least 132,428.
void ShapeTarget(int16_t* samples, int32_t n);

}  // namespace mb::oracle

// Runs a range of independent outputs on the calling thread and one helper thread, each
// taking half; returns when both halves are done. Used by the filters, whose outputs do not
// depend on each other. Small ranges, or a helper that cannot be started, stay on the caller.
#pragma once

#include <cstdint>
#include <functional>

namespace mb {

void MB_SplitAcrossTwoThreads(int32_t first, int32_t last,
                              const std::function<void(int32_t, int32_t)>& work);

}  // namespace mb

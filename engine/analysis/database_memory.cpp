/*
 * Asks the kernel for transparent huge pages over the three target-voice buffers, each trimmed
 * inward to whole 2 MiB pages, so the partial pages at either end keep their normal size.
 */
#include "engine/analysis/database_memory.h"

#include <sys/mman.h>

#include <cstdint>

#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"

namespace mb {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The whole huge pages inside [data, data + bytes).
void AdviseRange(void* data, uintptr_t bytes) {
  if (data == nullptr) return;
  // Rounds the start up and the end down. For example, 4 MiB at 0x1F0000 gives begin 0x200000 and
  // end 0x400000, so one huge page is advised.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void MB_TV_AdviseHugePages() {
  AdviseRange(TVSamples, uintptr_t{kTVCapacity} * sizeof(int16_t));
  AdviseRange(TVFilteredSamples, uintptr_t{kTVCapacity} * sizeof(int16_t));
  AdviseRange(TVSpectra, uintptr_t{kTVSpectraCapacity} * sizeof(SpectrumRecord));
}

}  // namespace mb

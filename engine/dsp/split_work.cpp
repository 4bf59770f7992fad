#include "engine/dsp/split_work.h"

#include <thread>

#include "engine/core/start_failure.h"

namespace mb {

namespace {
constexpr int32_t kWorthAHelper = 1 << 16;  // below this a thread start costs more than it saves
}  // namespace

void MB_SplitAcrossTwoThreads(int32_t first, int32_t last,
                              const std::function<void(int32_t, int32_t)>& work) {
  if (last - first < kWorthAHelper) {
    work(first, last);
    return;
  }
  const int32_t middle = first + (last - first) / 2;
  std::thread helper;
  if (!MB_StartThread(helper, work, middle, last).empty()) {
    work(first, last);  // the same outputs, on this thread alone
    return;
  }
  work(first, middle);
  helper.join();
}

}  // namespace mb

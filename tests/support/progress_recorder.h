// Records the engine's progress reports, for the tests of the filters and the analysis.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "mimicbox/mb_engine.h"

namespace mb::test {

using Report = std::tuple<int32_t, int32_t, std::string>;

// Reports arrive on the engine's threads; they are kept in arrival order.
class ProgressRecorder {
 public:
  // Registers the callbacks with the engine (mb_sub_001, which also clears the voices).
  ProgressRecorder() {
    Reset();
    mb_sub_001(IgnoreMessage, Record);
  }

  static void Reset() {
    std::lock_guard<std::mutex> hold(Lock());
    Reports().clear();
  }

  // The (done, total) pairs reported under `tag`, in order.
  static std::vector<std::pair<int32_t, int32_t>> Of(const std::string& tag) {
    std::lock_guard<std::mutex> hold(Lock());
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const auto& [done, total, t] : Reports()) {
      if (t == tag) pairs.emplace_back(done, total);
    }
    return pairs;
  }

  static std::vector<Report> All() {
    std::lock_guard<std::mutex> hold(Lock());
    return Reports();
  }

 private:
  static void IgnoreMessage(const char*) {}
  static void Record(int32_t done, int32_t total, const char* tag) {
    std::lock_guard<std::mutex> hold(Lock());
    Reports().emplace_back(done, total, tag);
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<Report>& Reports() {
    static std::vector<Report> reports;
    return reports;
  }
};

}  // namespace mb::test

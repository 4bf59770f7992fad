// A benchmark main that runs the registered benchmarks as usual and then prints the ratios
// asked for, from figures measured in this same run (the machine is shared, so only ratios
// taken together mean much).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mb::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With --benchmark_repetitions the medians stand for their benchmark.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
          !medians_.count(run.run_name.str())) {
        times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        medians_.insert(run.run_name.str());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints numerator / denominator for every pair whose two figures were measured.
  void PrintRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const {
    // Wall-clock ratios suffer most from other load. CPU time is the calling thread's, or the
    // whole process's for benchmarks named .../process_time (work spread over threads).
    std::printf("\nRatios measured in this run (real time, CPU time):\n");
    for (const auto& [numerator, denominator] : pairs) {
      const auto n = Find(numerator);
      const auto d = Find(denominator);
      if (n == times_.end() || d == times_.end()) continue;
      std::printf("  %-40s / %-40s = %8.3f  %8.3f\n", numerator.c_str(), denominator.c_str(),
                  n->second.first / d->second.first, n->second.second / d->second.second);
    }
  }

 private:
  // The benchmark called `name`, whatever options its full name lists after it.
  std::map<std::string, std::pair<double, double>>::const_iterator Find(
      const std::string& name) const {
    for (auto it = times_.begin(); it != times_.end(); ++it) {
      if (it->first == name || it->first.rfind(name + "/", 0) == 0) return it;
    }
    return times_.end();
  }

  std::map<std::string, std::pair<double, double>> times_;  // real, CPU
  std::set<std::string> medians_;
};

inline int RunWithRatios(int argc, char** argv,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(pairs);
  benchmark::Shutdown();
  return 0;
}

}  // namespace mb::bench

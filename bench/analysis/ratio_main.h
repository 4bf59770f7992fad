// A benchmark main that runs the registered benchmarks as usual and then prints the ratios
// asked for, from figures measured in this same run (the machine is shared, so only ratios
// taken together mean much).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mb::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints numerator / denominator for every pair whose two figures were measured.
  void PrintRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const {
    std::printf("\nRatios of real time, measured in this run:\n");
    for (const auto& [numerator, denominator] : pairs) {
      const auto n = seconds_.find(numerator);
      const auto d = seconds_.find(denominator);
      if (n == seconds_.end() || d == seconds_.end()) continue;
      std::printf("  %-44s / %-44s = %8.3f\n", numerator.c_str(), denominator.c_str(),
                  n->second / d->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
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

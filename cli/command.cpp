#include "cli/command.h"

#include <cstdio>

#include "cli/progress.h"

namespace mb::cli {

int Usage(const char* command, const std::string& problem) {
  std::fprintf(stderr, "mimicbox %s: %s (see 'mimicbox %s --help')\n", command, problem.c_str(), command);
  return kExitUsage;
}

int Failure(const char* command, const std::string& problem) {
  FinishProgress();
  std::fprintf(stderr, "mimicbox %s: %s\n", command, problem.c_str());
  return kExitFailure;
}

bool WantsHelp(const Options& options, const char* help) {
  if (!options.Flag("help")) return false;
  std::fputs(help, stdout);
  return true;
}

}  // namespace mb::cli

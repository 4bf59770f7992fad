#include <cstdio>

#include "cli/command.h"

// Work still to come.
namespace mb::cli {

namespace {
int NotYet(const char* name) {
  std::fprintf(stderr, "mimicbox: %s is not available yet\n", name);
  return kExitFailure;
}
}  // namespace

int RunBuildDb(const Arguments&) { return NotYet("build-db"); }
int RunTranslate(const Arguments&) { return NotYet("translate"); }
int RunInfo(const Arguments&) { return NotYet("info"); }

}  // namespace mb::cli

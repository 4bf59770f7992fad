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

int RunDevices(const Arguments&) { return NotYet("devices"); }
int RunRecord(const Arguments&) { return NotYet("record"); }
int RunPlay(const Arguments&) { return NotYet("play"); }
int RunRealtime(const Arguments&) { return NotYet("realtime"); }

}  // namespace mb::cli

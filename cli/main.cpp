// mimicbox: headless use of the engine — build the database, translate files, record, play
// and run real-time imitation. Exit status 0 on success, 1 on failure, 2 on bad usage.
#include <cstdio>
#include <cstring>

#include "cli/command.h"

namespace {

using namespace mb::cli;

constexpr Command kCommands[] = {
    {"build-db", "build and store the target-voice database", RunBuildDb},
    {"translate", "translate a recording into the target voice", RunTranslate},
    {"info", "describe the stored target-voice database", RunInfo},
    {"devices", "list the capture and playback devices", RunDevices},
    {"record", "record from a capture device into a WAV file", RunRecord},
    {"play", "play a WAV file", RunPlay},
    {"realtime", "real-time imitation from microphone to speaker", RunRealtime},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: mimicbox COMMAND [OPTIONS]\n\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'mimicbox COMMAND --help' describes one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(stdout);
    return kExitOk;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(Arguments(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "mimicbox: unknown command '%s' (see 'mimicbox --help')\n", argv[1]);
  return kExitUsage;
}

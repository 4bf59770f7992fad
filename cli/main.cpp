// mimicbox: headless use of the engine — build the database, translate files, record, play
// and run real-time imitation. Exit status 0 on success, 1 on failure, 2 on bad usage.
#include <cstdio>
#include <cstring>

#include "cli/command.h"
#include "cli/help_text.h"
#include "cli/manual.h"

namespace {

using namespace mb::cli;

struct Entry {
  const char* name;
  int (*run)(const Arguments& args);
};

// Every command of manual.h, with the function that runs it.
constexpr Entry kEntries[] = {
    {"build-db", RunBuildDb},  {"translate", RunTranslate}, {"info", RunInfo},
    {"devices", RunDevices},   {"record", RunRecord},       {"play", RunPlay},
    {"realtime", RunRealtime},
};

bool Is(const char* arg, const char* a, const char* b) {
  return std::strcmp(arg, a) == 0 || std::strcmp(arg, b) == 0;
}

// "mimicbox help [COMMAND]".
int Help(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(ProgramHelp().c_str(), stdout);
    return kExitOk;
  }
  const CommandDoc* doc = FindCommandDoc(argv[2]);
  if (doc == nullptr || argc > 3) {
    std::fprintf(stderr, "mimicbox help: no command '%s' (see 'mimicbox --help')\n",
                 argv[argc > 3 ? 3 : 2]);
    return kExitUsage;
  }
  std::fputs(CommandHelp(*doc).c_str(), stdout);
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(ProgramHelp().c_str(), stderr);
    return kExitUsage;
  }
  if (Is(argv[1], "--help", "-h")) {
    std::fputs(ProgramHelp().c_str(), stdout);
    return kExitOk;
  }
  if (Is(argv[1], "--version", "-V")) {
    std::printf("mimicbox %s\n", kVersion);
    return kExitOk;
  }
  if (std::strcmp(argv[1], "help") == 0) return Help(argc, argv);
  for (const Entry& e : kEntries) {
    if (std::strcmp(argv[1], e.name) == 0) return e.run(Arguments(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "mimicbox: unknown %s '%s' (see 'mimicbox --help')\n",
               argv[1][0] == '-' ? "option" : "command", argv[1]);
  return kExitUsage;
}

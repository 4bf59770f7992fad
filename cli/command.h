// The subcommands of mimicbox. Each takes the arguments after its name and returns the
// process exit status, ending through one of the helpers below.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace mb::cli {

enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

using Arguments = std::vector<std::string>;

struct Command {
  const char* name;
  const char* summary;
  int (*run)(const Arguments& args);
};

// Bad usage: "mimicbox COMMAND: PROBLEM (see 'mimicbox COMMAND --help')" on stderr; kExitUsage.
int Usage(const char* command, const std::string& problem);
// A failure: ends the progress or status line, then "mimicbox COMMAND: PROBLEM" on stderr;
// kExitFailure.
int Failure(const char* command, const std::string& problem);
// True, after printing `help` on stdout, when --help was given.
bool WantsHelp(const Options& options, const char* help);

// Database and translation (commands/database_commands.cpp).
int RunBuildDb(const Arguments& args);
int RunTranslate(const Arguments& args);
int RunInfo(const Arguments& args);

// Sound devices (commands/device_commands.cpp).
int RunDevices(const Arguments& args);
int RunRecord(const Arguments& args);
int RunPlay(const Arguments& args);
int RunRealtime(const Arguments& args);

}  // namespace mb::cli

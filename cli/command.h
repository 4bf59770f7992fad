// The subcommands of mimicbox. Each takes the arguments after its name and returns the
// process exit status.
#pragma once

#include <string>
#include <vector>

namespace mb::cli {

enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

using Arguments = std::vector<std::string>;

struct Command {
  const char* name;
  const char* summary;
  int (*run)(const Arguments& args);
};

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

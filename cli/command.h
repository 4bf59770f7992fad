// The subcommands of mimicbox. Each takes the arguments after its name and returns the
// process exit status, ending through one of the helpers below.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"

namespace mb::cli {

enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

using Arguments = std::vector<std::string>;

// Bad usage: "mimicbox COMMAND: PROBLEM (see 'mimicbox COMMAND --help')" on stderr; kExitUsage.
int Usage(const char* command, const std::string& problem);
// A failure: ends the progress or status line, then "mimicbox COMMAND: PROBLEM" on stderr;
// kExitFailure.
int Failure(const char* command, const std::string& problem);

// Parses `args` for `command` (its options from manual.h) and applies --quiet/--verbose.
// Returns the status to end with at once — bad usage, or 0 after --help was shown — or
// nothing when the command goes on with `options`.
std::optional<int> ParseCommandLine(const char* command, const Arguments& args,
                                    std::optional<Options>& options);

// Database and translation (commands/database_commands.cpp, commands/translate_command.cpp).
int RunBuildDb(const Arguments& args);
int RunTranslate(const Arguments& args);
int RunInfo(const Arguments& args);

// Sound devices (commands/device_commands.cpp, commands/realtime_command.cpp).
int RunDevices(const Arguments& args);
int RunRecord(const Arguments& args);
int RunPlay(const Arguments& args);
int RunRealtime(const Arguments& args);

}  // namespace mb::cli

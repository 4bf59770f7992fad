/*
 * Shared start and end helpers for the subcommands. ParseCommandLine builds the options and sets
 * the verbosity before a command does any work, and Usage and Failure end any progress line before
 * writing to stderr, so a command can return their result directly as its exit status.
 */
#include "cli/command.h"

#include <cstdio>

#include "cli/help_text.h"
#include "cli/progress.h"

namespace mb::cli {

int Usage(const char* command, const std::string& problem) {
  FinishProgress(false);
  std::fprintf(stderr, "mimicbox %s: %s (see 'mimicbox %s --help')\n", command, problem.c_str(),
               command);
  return kExitUsage;
}

int Failure(const char* command, const std::string& problem) {
  FinishProgress(false);
  std::fprintf(stderr, "mimicbox %s: %s\n", command, problem.c_str());
  return kExitFailure;
}

std::optional<int> ParseCommandLine(const char* command, const Arguments& args,
                                    std::optional<Options>& options) {
  // The result of FindCommandDoc is dereferenced unchecked, so every name passed here must have a
  // command doc.
  const CommandDoc& doc = *FindCommandDoc(command);
  options.emplace(args, doc.options);
  if (!options->ok()) return Usage(command, options->error());
  if (options->Flag("help")) {
    std::fputs(CommandHelp(doc).c_str(), stdout);
    return kExitOk;
  }
  // This is checked before SetVerbosity, so a rejected pair leaves the verbosity unchanged.
  if (options->Flag("quiet") && options->Flag("verbose"))
    return Usage(command, "--quiet and --verbose cannot be used together");
  SetVerbosity(options->Flag("quiet")     ? Verbosity::kQuiet
               : options->Flag("verbose") ? Verbosity::kVerbose
                                          : Verbosity::kNormal);
  return std::nullopt;
}

}  // namespace mb::cli

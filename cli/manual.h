// The one place where mimicbox's commands and options are described. The option parser,
// `--help`, the man page and the bash completion are all made from these tables, so they
// cannot drift apart. Texts are plain ASCII paragraphs, wrapped when rendered.
#pragma once

#include <span>

namespace mb::cli {

struct OptionDoc {
  char shortName;        // '\0' when the option has only its long form
  const char* longName;  // without the leading "--"
  const char* value;     // the value's name ("N", "FILE", "DIR" …); nullptr for a flag
  const char* text;
};

struct CommandDoc {
  const char* name;
  const char* summary;      // one line, for the list of commands
  const char* synopsis;     // what follows "mimicbox NAME"; several forms are separated by '\n'
  const char* description;  // paragraphs separated by a blank line
  std::span<const OptionDoc> options;  // the command's own; kCommonOptions come on top
};

// Options every command takes: --help, --verbose, --quiet.
extern const std::span<const OptionDoc> kCommonOptions;

// The subcommands, in the order the usage lists them.
extern const std::span<const CommandDoc> kCommandDocs;

// The program as a whole: its description, and the sections the man page ends with.
extern const char* const kProgramDescription;
extern const char* const kExitStatusText;
extern const char* const kEnvironmentText;
extern const char* const kFilesText;
extern const char* const kVersion;

// The command named `name`; nullptr when there is none.
const CommandDoc* FindCommandDoc(const char* name);

}  // namespace mb::cli

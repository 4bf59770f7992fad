// `--help` as plain text, rendered from the tables of manual.h and wrapped to 78 columns.
#pragma once

#include <string>
#include <vector>

#include "cli/manual.h"

namespace mb::cli {

// "mimicbox --help": the usage, the description, the commands and the common options.
std::string ProgramHelp();

// "mimicbox COMMAND --help".
std::string CommandHelp(const CommandDoc& command);

// Each form of the command's synopsis as "mimicbox NAME FORM".
std::vector<std::string> SynopsisForms(const CommandDoc& command);

// "-q, --quality N" or "    --out-dir DIR": how an option is written in the help and the page.
std::string OptionLabel(const OptionDoc& option);

// `text`'s paragraphs (separated by blank lines) wrapped to `width` columns, every line
// indented by `indent` spaces.
std::string Wrap(const std::string& text, size_t indent, size_t width);

}  // namespace mb::cli

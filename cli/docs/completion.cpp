/*
 * Generates the bash completion script as one string from the command and option tables. Spellings
 * gathers each command's option spellings, and those that take a value, into the script's
 * `options` and `valued` variables. ValueCases turns the options whose value is named DIR, TYPE,
 * FILE or BASE into case branches on the previous word. BashCompletion joins these for each
 * command, after a first branch that offers the command names, help, --help and --version for the
 * first word.
 */
#include "cli/docs/completion.h"

#include <cstring>

#include "cli/manual.h"

namespace mb::cli {

namespace {

// Every spelling of the options, and of those that take a value, separated by spaces.
void Spellings(std::span<const OptionDoc> options, std::string& all, std::string& valued) {
  // An option such as {'q', "quality", "N"} adds " --quality -q" to both strings; the leading
  // space is cut off by the caller with substr(1).
  for (const OptionDoc& option : options) {
    std::string forms = std::string("--") + option.longName;
    if (option.shortName != '\0') forms += std::string(" -") + option.shortName;
    all += " " + forms;
    // Only options with a value are added to `valued`, so the script can hold back completion for
    // the word after such an option.
    if (option.value != nullptr) valued += " " + forms;
  }
}

// Where an option's value is completed from: files, folders or the output types; nullptr for
// numbers and lists, which have nothing to offer.
std::string* KindOf(const char* value, std::string& files, std::string& folders,
                    std::string& types) {
  // The value's placeholder name alone decides the kind, so an option whose value is a path must
  // use one of these four names to get completion.
  if (std::strcmp(value, "DIR") == 0) return &folders;
  if (std::strcmp(value, "TYPE") == 0) return &types;
  if (std::strcmp(value, "FILE") == 0 || std::strcmp(value, "BASE") == 0) return &files;
  return nullptr;
}

// The case branches that complete the value of each option whose value is a file, a folder or
// a type.
std::string ValueCases(std::span<const OptionDoc> options) {
  std::string files, folders, types;
  for (const OptionDoc& option : options) {
    std::string* kind =
        option.value != nullptr ? KindOf(option.value, files, folders, types) : nullptr;
    if (kind == nullptr) continue;
    std::string forms = std::string("--") + option.longName;
    if (option.shortName != '\0') forms += std::string("|-") + option.shortName;
    *kind += (kind->empty() ? "" : "|") + forms;
  }
  std::string out;
  if (!files.empty())
    out += "      " + files + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
  if (!folders.empty())
    out += "      " + folders + ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
  if (!types.empty())
    out += "      " + types +
           ") COMPREPLY=($(compgen -W 'wav flac ogg mp3' -- \"$cur\")); return ;;\n";
  return out;
}

}  // namespace

std::string BashCompletion() {
  std::string names;
  // Each name gets a leading space, and substr(1) removes the first one below, so kCommandDocs
  // must hold at least one command.
  for (const CommandDoc& command : kCommandDocs) names += std::string(" ") + command.name;
  std::string script =
      "# bash completion of mimicbox(1); made from the same tables as its --help.\n_mimicbox() "
      "{\n  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local commands='" +
      names.substr(1) +
      "'\n  if [ \"$COMP_CWORD\" -eq 1 ]; then\n    COMPREPLY=($(compgen -W \"$commands help "
      "--help --version\" -- \"$cur\"))\n    return\n  fi\n  local options='' valued=''\n  case "
      "${COMP_WORDS[1]} in\n    help) COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\")); return "
      ";;\n";
  for (const CommandDoc& command : kCommandDocs) {
    std::string all, valued;
    Spellings(command.options, all, valued);
    // Common options follow each command's own, but only the command's options get value branches;
    // the shown common options take no value.
    Spellings(kCommonOptions, all, valued);
    script += std::string("    ") + command.name + ")\n      options='" + all.substr(1) +
              "'\n      valued='" + (valued.empty() ? "" : valued.substr(1)) +
              "'\n      case $prev in\n" + ValueCases(command.options) + "      esac ;;\n";
  }
  // A previous word found in `valued` but not caught by a value branch, such as --quality, gets no
  // completion. Otherwise a word starting with - completes to options, and any other word
  // completes to file names.
  script +=
      "    *) return ;;\n  esac\n  case \" $valued \" in *\" $prev \"*) return ;; esac\n  if [[ "
      "$cur == -* ]]; then\n    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n  else\n    "
      "COMPREPLY=($(compgen -f -- \"$cur\"))\n  fi\n}\ncomplete -o filenames -F _mimicbox "
      "mimicbox\n";
  return script;
}

}  // namespace mb::cli

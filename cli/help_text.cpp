/*
 * Lays out the plain-text help from the tables. Wrap fills paragraphs greedily to a width with an
 * indent. OptionLabel and SynopsisForms produce the strings the man page also uses, and
 * AppendOptions places each label over the indent of its wrapped option text. ProgramHelp and
 * CommandHelp assemble these into the two help screens, with a command's own options ahead of the
 * common ones.
 */
#include "cli/help_text.h"

#include <sstream>

namespace mb::cli {

namespace {

constexpr size_t kWidth = 78;
// Option text starts at this column, and a label must leave at least two spaces before it.
constexpr size_t kOptionColumn = 24;

void AppendOptions(std::string& out, std::span<const OptionDoc> options) {
  for (const OptionDoc& option : options) {
    const std::string label = "  " + OptionLabel(option);
    std::string text = Wrap(option.text, kOptionColumn, kWidth);
    // "  -q, --quality N" is 17 characters, so it overwrites the first line's indent. "
    // --monitor-volume PCT" is 26, so it goes on a line of its own above the text.
    if (label.size() + 2 <= kOptionColumn) {
      text.replace(0, label.size(), label);
    } else {
      text = label + "\n" + text;
    }
    out += text;
  }
}

}  // namespace

std::vector<std::string> SynopsisForms(const CommandDoc& command) {
  std::vector<std::string> forms;
  std::istringstream lines(command.synopsis);
  std::string form;
  while (std::getline(lines, form))
    forms.push_back(std::string("mimicbox ") + command.name + " " + form);
  // An empty synopsis, as for devices, yields no lines, so the bare command is the only form.
  if (forms.empty()) forms.push_back(std::string("mimicbox ") + command.name);
  return forms;
}

std::string OptionLabel(const OptionDoc& option) {
  std::string label =
      option.shortName != '\0' ? std::string("-") + option.shortName + ", " : "    ";
  label += std::string("--") + option.longName;
  if (option.value != nullptr) label += std::string(" ") + option.value;
  return label;
}

std::string Wrap(const std::string& text, size_t indent, size_t width) {
  std::string out;
  std::istringstream paragraphs(text);
  std::string paragraph, line;
  bool first = true;
  // A paragraph ends at an empty line of `text`.
  auto flush = [&](const std::string& words) {
    if (words.empty()) return;
    // Paragraphs are separated in the output by one empty line.
    if (!first) out += "\n";
    first = false;
    std::istringstream in(words);
    std::string word, current;
    while (in >> word) {
      // A line breaks before a word that would pass `width`. A word longer than the width still
      // gets a line of its own and is never split.
      if (!current.empty() && indent + current.size() + 1 + word.size() > width) {
        out += std::string(indent, ' ') + current + "\n";
        current.clear();
      }
      current += (current.empty() ? "" : " ") + word;
    }
    if (!current.empty()) out += std::string(indent, ' ') + current + "\n";
  };
  while (std::getline(paragraphs, line)) {
    if (line.empty()) {
      flush(paragraph);
      paragraph.clear();
    } else {
      paragraph += (paragraph.empty() ? "" : " ") + line;
    }
  }
  flush(paragraph);
  return out;
}

std::string ProgramHelp() {
  std::string out =
      "usage: mimicbox COMMAND [OPTIONS] [ARGUMENTS]\n       mimicbox help [COMMAND]\n       "
      "mimicbox --version\n\n";
  out += Wrap(kProgramDescription, 0, kWidth);
  out += "\ncommands:\n";
  for (const CommandDoc& command : kCommandDocs) {
    std::string name = std::string("  ") + command.name;
    name.resize(14, ' ');
    out += name + command.summary + "\n";
  }
  out += "\noptions of every command:\n";
  AppendOptions(out, kCommonOptions);
  out += "\n'mimicbox help COMMAND' or 'mimicbox COMMAND --help' describes one command.\n";
  out += Wrap("Exit status: " + std::string(kExitStatusText), 0, kWidth);
  return out;
}

std::string CommandHelp(const CommandDoc& command) {
  std::string out;
  const std::vector<std::string> forms = SynopsisForms(command);
  for (size_t k = 0; k < forms.size(); ++k)
    out += (k == 0 ? "usage: " : "       ") + forms[k] + "\n";
  out += "\n" + Wrap(command.description, 0, kWidth);
  out += "\noptions:\n";
  AppendOptions(out, command.options);
  AppendOptions(out, kCommonOptions);
  return out;
}

}  // namespace mb::cli

/*
 * Renders the man page as roff text from the same tables and helpers as --help. SynopsisForms
 * gives each command's usage lines and OptionLabel each option's label. Roff escapes all table
 * text, Paragraphs turns text whose paragraphs are separated by blank lines into .PP blocks, and
 * Options turns option lists into .TP entries.
 */
#include "cli/docs/man_page.h"

#include <sstream>

#include "cli/help_text.h"
#include "cli/manual.h"

namespace mb::cli {

namespace {

// Text as roff shows it literally: backslashes escaped, hyphens as hyphen-minus, no line
// taken for a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      // For example "--db" comes out as "\-\-db" and a backslash as "\e".
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// Paragraphs (separated by blank lines) as .PP blocks.
std::string Paragraphs(const std::string& text) {
  std::string out, line, paragraph;
  std::istringstream in(text);
  auto flush = [&] {
    // The \& before the text keeps a paragraph that starts with a period or an apostrophe from
    // being read as a request. The lines of one paragraph are joined with spaces into a single
    // roff line.
    if (!paragraph.empty()) out += ".PP\n\\&" + Roff(paragraph) + "\n";
    paragraph.clear();
  };
  while (std::getline(in, line)) {
    if (line.empty())
      flush();
    else
      paragraph += (paragraph.empty() ? "" : " ") + line;
  }
  flush();
  return out;
}

std::string Options(std::span<const OptionDoc> options) {
  std::string out;
  for (const OptionDoc& option : options)
    out += ".TP\n.B \\&" + Roff(OptionLabel(option).substr(option.shortName != '\0' ? 0 : 4)) +
           "\n\\&" + Roff(option.text) + "\n";
  return out;
}

}  // namespace

std::string ManPage() {
  std::string page =
      std::string(".TH MIMICBOX 1 \"\" \"Mimicbox ") + kVersion + "\" \"User Commands\"\n";
  // No hyphenation or justification: the page's words read as --help's.
  page += ".nh\n.ad l\n";
  page += ".SH NAME\nmimicbox \\- speak in the voice of one target person, from the command line\n";
  page += ".SH SYNOPSIS\n";
  for (const CommandDoc& command : kCommandDocs)
    for (const std::string& form : SynopsisForms(command)) page += ".br\n\\&" + Roff(form) + "\n";
  // These lines are written already escaped, so they do not pass through Roff.
  page += ".br\nmimicbox help [COMMAND]\n.br\nmimicbox \\-\\-version\n";
  page += ".SH DESCRIPTION\n" + Paragraphs(kProgramDescription);
  page += ".SH COMMANDS\n";
  for (const CommandDoc& command : kCommandDocs) {
    page += std::string(".SS ") + command.name + "\n";
    for (const std::string& form : SynopsisForms(command))
      page += ".br\n.B \\&" + Roff(form) + "\n";
    page += Paragraphs(command.description) + Options(command.options);
  }
  page += ".SH OPTIONS OF EVERY COMMAND\n" + Options(kCommonOptions);
  page += ".SH EXIT STATUS\n" + Paragraphs(kExitStatusText);
  page += ".SH ENVIRONMENT\n" + Paragraphs(kEnvironmentText);
  page += ".SH FILES\n" + Paragraphs(kFilesText);
  page += ".SH SEE ALSO\nsox(1), arecord(1), aplay(1)\n";
  return page;
}

}  // namespace mb::cli

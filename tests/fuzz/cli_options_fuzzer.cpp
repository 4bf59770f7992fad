// The command-line tool's option parsing under arbitrary argument lists: the input is the
// arguments separated by NUL bytes, parsed with the options of `translate`, and every argument
// is also read as an integer, a number, a list of eight fields and a path for the engine.
//
// Invariants: a parse succeeds exactly when it names no error; every value belongs to a
// declared option and every flag is declared; an argument that looks like an option is taken
// as a positional one only after "--"; numbers that parse lie in their range and are
// finite; a list splits into exactly its fields and joins back into its text; a name the engine
// is handed never grows in code units, fits the path buffer and converts back exactly.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cli/options.h"
#include "client/engine_path.h"
#include "client/utf_text.h"
#include "mimicbox/mb_limits.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

using mb::fuzz::Require;

const std::set<std::string> kValued = {"quality", "eq", "gains", "type", "out-dir", "db", "voice"};
const std::set<std::string> kFlags = {"help", "verbose", "quiet"};

std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  args.push_back(current);
  return args;
}

void Parse(const std::vector<std::string>& args) {
  const mb::cli::Options options(args, mb::cli::FindCommandDoc("translate")->options);
  Require(options.ok() == options.error().empty(), "ok exactly when there is no error");
  Require(options.positional().size() <= args.size(), "no more positionals than arguments");
  const bool ended = std::find(args.begin(), args.end(), "--") != args.end();
  for (const std::string& positional : options.positional()) {
    Require(ended || positional.size() < 2 || positional[0] != '-', "no option taken as positional");
  }
  for (const std::string& name : {"help", "quiet", "verbose", "quality", "nope"}) {
    Require(!options.Flag(name) || kFlags.count(name) != 0, "only declared flags are set");
  }
  for (const std::string& name : {"quality", "eq", "gains", "type", "db", "voice", "help", "x"}) {
    Require(!options.Value(name) || kValued.count(name) != 0, "only declared options carry values");
  }
}

void ReadNumbers(const std::string& text) {
  int64_t integer = 0;
  if (mb::cli::ParseInteger(text, 1, 200, integer)) Require(integer >= 1 && integer <= 200, "integer within range");
  double number = 0;
  if (mb::cli::ParseNumber(text, 0.01, 9.99, number))
    Require(std::isfinite(number) && number >= 0.01 && number <= 9.99, "number finite and within range");
  std::vector<std::string> fields;
  if (mb::cli::SplitList(text, 8, fields)) {
    std::string joined = fields[0];
    for (size_t i = 1; i < fields.size(); ++i) joined += "," + fields[i];
    Require(fields.size() == 8 && joined == text, "eight fields that join back into the text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = Arguments(data, size);
  Parse(args);
  for (const std::string& arg : args) {
    ReadNumbers(arg);
    if (const auto wide = mb::client::EnginePath(arg)) {
      Require(wide->size() <= arg.size() && wide->size() < MB_PATH_CAPACITY, "a path never grows and fits its buffer");
      Require(mb::client::Utf16ToUtf8(*wide) == arg, "a path converts back exactly");
    }
  }
  return 0;
}

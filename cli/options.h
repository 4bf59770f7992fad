// Command-line options of one subcommand, parsed as Linux tools do: "--name VALUE",
// "--name=VALUE", "-n VALUE", "-nVALUE", grouped short flags ("-vq5"), options anywhere among
// the arguments, "--" ending the options and "-" as an argument (standard input or output).
// The options a command takes come from its CommandDoc (manual.h) plus the common ones;
// anything else is a usage error that names it. A repeated option keeps its last value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cli/manual.h"

namespace mb::cli {

class Options {
 public:
  Options(const std::vector<std::string>& args, std::span<const OptionDoc> options);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::vector<std::string>& positional() const { return positional_; }
  // By long name.
  std::optional<std::string> Value(const std::string& name) const;
  bool Flag(const std::string& name) const { return flags_.count(name) != 0; }

 private:
  // The option of that long name, or of that short letter; nullptr when the command has none.
  const OptionDoc* Find(const std::string& longName, char shortName) const;
  void ParseLong(const std::string& arg, const std::vector<std::string>& args, size_t& i);
  void ParseShortGroup(const std::string& arg, const std::vector<std::string>& args, size_t& i);
  // Stores `doc`'s value: `attached` when given, else the next argument.
  void Store(const OptionDoc& doc, const std::string& spelled,
             const std::optional<std::string>& attached, const std::vector<std::string>& args,
             size_t& i);

  std::vector<OptionDoc> known_;

  std::vector<std::string> positional_;
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
  std::string error_;
};

// Whole decimal number within [low, high]; false for anything else.
bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value);
// Finite decimal number within [low, high].
bool ParseNumber(const std::string& text, double low, double high, double& value);
// Comma-separated list of exactly `count` fields.
bool SplitList(const std::string& text, size_t count, std::vector<std::string>& fields);

}  // namespace mb::cli

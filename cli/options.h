// Command-line options of one subcommand: positional arguments, "--name VALUE",
// "--name=VALUE" and "--flag". Anything not declared is a usage error.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mb::cli {

class Options {
 public:
  Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
          const std::set<std::string>& flags);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::vector<std::string>& positional() const { return positional_; }
  std::optional<std::string> Value(const std::string& name) const;
  bool Flag(const std::string& name) const { return flags_.count(name) != 0; }

 private:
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

/*
 * Parses one subcommand's arguments against the options it knows: the common ones, then the
 * command's own. The constructor walks the arguments once and sorts each one into the positional
 * list, the values map (by long name) or the flags set. The first problem found is kept in error_
 * and stops the walk, so ok() tells whether everything else can be trusted. The number and list
 * helpers below check option values after parsing.
 */
#include "cli/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace mb::cli {

Options::Options(const std::vector<std::string>& args, std::span<const OptionDoc> options) {
  // The common options go first. Find returns the first match, so a command option that reused a
  // common name or letter would never be found.
  known_.assign(kCommonOptions.begin(), kCommonOptions.end());
  known_.insert(known_.end(), options.begin(), options.end());
  // Parsing stops at the first error, so error_ always describes the earliest bad argument.
  for (size_t i = 0; i < args.size() && ok(); ++i) {
    const std::string& arg = args[i];
    // Everything after "--" is positional, even text that looks like an option, e.g. "-- -v" gives
    // the positional "-v".
    if (arg == "--") {
      positional_.insert(positional_.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
      break;
    }
    // The size test leaves "--" itself to the branch above. A lone "-" fails both tests and
    // becomes positional.
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      ParseLong(arg, args, i);
    } else if (arg.size() > 1 && arg[0] == '-') {
      ParseShortGroup(arg, args, i);
    } else {
      positional_.push_back(arg);  // also "-", standard input or output
    }
  }
}

// A non-zero letter matches by letter alone. '\0' matches by long name, so long-only options
// (shortName '\0') can never match a letter lookup.
const OptionDoc* Options::Find(const std::string& longName, char shortName) const {
  for (const OptionDoc& doc : known_)
    if ((shortName != '\0' && doc.shortName == shortName) ||
        (shortName == '\0' && longName == doc.longName))
      return &doc;
  return nullptr;
}

void Options::ParseLong(const std::string& arg, const std::vector<std::string>& args, size_t& i) {
  // Only the first '=' splits, so "--out=a=b" gives the name "out" and the value "a=b". Without
  // '=' the whole rest is the name.
  const size_t equals = arg.find('=');
  const std::string name =
      arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  const OptionDoc* doc = Find(name, '\0');
  if (doc == nullptr) {
    error_ = "unknown option --" + name;
  } else if (doc->value == nullptr && equals != std::string::npos) {
    error_ = "option --" + name + " takes no value";
  } else {
    Store(*doc, "--" + name,
          equals == std::string::npos ? std::nullopt
                                      : std::optional<std::string>(arg.substr(equals + 1)),
          args, i);
  }
}

void Options::ParseShortGroup(const std::string& arg, const std::vector<std::string>& args,
                              size_t& i) {
  // Letters are flags until one takes a value. For "-vq5", v is stored as a flag and q takes "5".
  // For "-vq", q takes the next argument instead.
  for (size_t k = 1; k < arg.size() && ok(); ++k) {
    const OptionDoc* doc = Find("", arg[k]);
    if (doc == nullptr) {
      error_ = std::string("unknown option -") + arg[k];
      return;
    }
    if (doc->value != nullptr) {
      // The rest of the group is the value: "-q5".
      Store(*doc, std::string("-") + arg[k],
            k + 1 < arg.size() ? std::optional<std::string>(arg.substr(k + 1)) : std::nullopt, args,
            i);
      return;
    }
    Store(*doc, std::string("-") + arg[k], std::nullopt, args, i);
  }
}

// A flag goes into a set, so repeating it changes nothing. A value overwrites the earlier one.
// Taking the next argument advances the caller's index, so the loop skips it. That argument is
// taken even when it starts with '-', e.g. "-o -".
void Options::Store(const OptionDoc& doc, const std::string& spelled,
                    const std::optional<std::string>& attached,
                    const std::vector<std::string>& args, size_t& i) {
  if (doc.value == nullptr) {
    flags_.insert(doc.longName);
  } else if (attached) {
    values_[doc.longName] = *attached;
  } else if (i + 1 < args.size()) {
    values_[doc.longName] = args[++i];
  } else {
    error_ = "option " + spelled + " needs a value (" + doc.value + ")";
  }
}

std::optional<std::string> Options::Value(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  // Needed because strtoll on "" parses nothing and leaves end at the terminator, which would pass
  // as 0.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // errno catches out-of-range input, and *end rejects trailing text such as "5x".
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool ParseNumber(const std::string& text, double low, double high, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // isfinite rejects "inf" and "nan", which strtod accepts.
  if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || parsed < low || parsed > high)
    return false;
  value = parsed;
  return true;
}

// Empty fields count: "a,,b" gives three fields, and "" gives one empty field. `fields` is filled
// even when the count is wrong.
bool SplitList(const std::string& text, size_t count, std::vector<std::string>& fields) {
  fields.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    fields.push_back(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields.size() == count;
}

}  // namespace mb::cli

// A file name given to the command-line tool is outside data: Linux names are bytes, not
// always UTF-8. Whatever name the tool hands the engine must open the file the user named, or
// be refused; it must never name another file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/engine_path.h"
#include "engine/core/wide_path.h"

namespace mb {
namespace {

// The name the engine opens for `name`, or nothing when it refuses the path.
std::optional<std::string> NameTheEngineOpens(const std::string& name) {
  const auto wide = client::EnginePath(name);
  std::string opened;
  if (!wide || !MB_PathToUtf8(wide->c_str(), opened)) return std::nullopt;
  return opened;
}

TEST(CliPaths, UnicodeNamesReachTheEngineUnchanged) {
  for (const std::string name : {"plain.wav", "/tmp/caf\xc3\xa9.wav", "\xe6\x97\xa5\xe6\x9c\xac.wav",
                                 "voice \xf0\x9f\x98\x80.wav", "\xef\xbf\xbd"}) {
    EXPECT_EQ(NameTheEngineOpens(name), name);
  }
}

TEST(CliPaths, ANameThatIsNotUtf8IsRefusedNeverChanged) {
  for (const std::string name : {"caf\xe9.wav", "a\xc0\x80" "b.wav", "\xff.wav", "x\xe2\x82.wav",
                                 "\xed\xa0\x80.wav", "\xf8\x88\x80\x80\x80.wav"}) {
    const auto opened = NameTheEngineOpens(name);
    EXPECT_TRUE(!opened || *opened == name) << "'" << name << "' opens '" << opened.value_or("") << "'";
  }
}

}  // namespace
}  // namespace mb

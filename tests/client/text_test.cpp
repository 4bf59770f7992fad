// The one UTF-8 ⇄ UTF-16 rule of both front ends, and the names they hand the engine.
#include <gtest/gtest.h>

#include <string>

#include "client/engine_path.h"
#include "client/utf_text.h"

namespace mb::client {
namespace {

using namespace std::string_literals;

// Each accepted case must also convert back byte for byte, so one table tests both directions.
// Refused input yields std::nullopt, while U+FFFD given as input is accepted like any other
// character.
TEST(Utf8ToUtf16, ConvertsWellFormedTextAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::string utf8;
    std::optional<std::u16string> utf16;
  } const cases[] = {
      {"empty", "", u""},
      {"ASCII", "voice.wav", u"voice.wav"},
      {"BMP, two and three bytes", "caf\xC3\xA9 \xE6\x97\xA5", u"caf\u00E9 \u65E5"},
      {"replacement character itself", "\xEF\xBF\xBD", u"\uFFFD"},
      {"astral: surrogate pair", "a\xF0\x9F\x98\x80" "b", u"a\U0001F600b"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"embedded NUL", "a\0b"s, u"a\0b"s},
      {"overlong two bytes", "\xC0\xAF", std::nullopt},
      {"overlong three bytes", "\xE0\x80\xAF", std::nullopt},
      {"overlong four bytes", "\xF0\x80\x80\xAF", std::nullopt},
      {"lone continuation byte", "a\x80" "b", std::nullopt},
      {"truncated two-byte sequence", "\xC3", std::nullopt},
      {"truncated three-byte sequence", "x\xE2\x82", std::nullopt},
      {"truncated four-byte sequence", "\xF0\x9F\x98", std::nullopt},
      {"sequence cut by ASCII", "\xE2" "a\x82", std::nullopt},
      {"high surrogate encoded", "\xED\xA0\x80", std::nullopt},
      {"low surrogate encoded", "\xED\xBF\xBF", std::nullopt},
      {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"five-byte form", "\xF8\x88\x80\x80\x80", std::nullopt},
      {"Latin-1 byte", "caf\xE9.wav", std::nullopt},
      {"byte FF", "\xFF", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto utf16 = Utf8ToUtf16(c.utf8);
    EXPECT_EQ(utf16, c.utf16);
    // Only successful conversions are round-tripped; a refusal has nothing to convert back.
    if (utf16) {
      EXPECT_EQ(Utf16ToUtf8(*utf16), c.utf8) << "converts back exactly";
    }
  }
}

// A surrogate is accepted only as a high unit directly followed by a low one. The refused cases
// are a high at the end, a high before a letter, a lone low, and a reversed pair.
TEST(Utf16ToUtf8, ConvertsPairsAndRefusesLoneSurrogates) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::optional<std::string> utf8;
  } const cases[] = {
      {"BMP", u"caf\u00E9 \u65E5", "caf\xC3\xA9 \xE6\x97\xA5"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"embedded NUL", u"a\0b"s, "a\0b"s},
      {"lone high surrogate at the end", {u'a', 0xD800}, std::nullopt},
      {"high surrogate before a letter", {0xD83D, u'a'}, std::nullopt},
      {"lone low surrogate", {0xDE00}, std::nullopt},
      {"pair in the wrong order", {0xDE00, 0xD83D}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  }
}

// The limit counts UTF-16 code units, not bytes or characters: 'ä' is two UTF-8 bytes but one
// unit, and '😀' is four bytes but two units.
TEST(EnginePath, IsUtf16OfAtMost1023Units) {
  EXPECT_EQ(EnginePath("/tmp/ä.wav"), u"/tmp/ä.wav");
  EXPECT_EQ(EnginePath("😀"), u"😀");
  EXPECT_EQ(EnginePath(std::string(1023, 'a'))->size(), 1023u);
  EXPECT_FALSE(EnginePath(std::string(1024, 'a')).has_value());
  // Each of these is a malformed sequence from the conversion table, so EnginePath refuses
  // whatever Utf8ToUtf16 refuses.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "a\x80"}) {
    EXPECT_FALSE(EnginePath(bad).has_value()) << "invalid UTF-8 is refused";
  }
}

TEST(EnginePath, CountsCodeUnitsAndSaysWhyANameIsRefused) {
  std::string twoByteLetters;
  // 1023 letters of two bytes each make 2046 bytes but only 1023 units, which stays within the
  // limit.
  for (int i = 0; i < 1023; ++i) twoByteLetters += "\xC3\xA4";
  struct Case {
    const char* what;
    std::string name;
    const char* refusal;  // nullptr: taken
  } const cases[] = {
      {"1023 two-byte letters: 2046 bytes, 1023 units", twoByteLetters, nullptr},
      {"a pair as the 1022nd and 1023rd units", std::string(1021, 'a') + "\xF0\x9F\x98\x80", nullptr},
      {"a pair as the 1023rd and 1024th units", std::string(1022, 'a') + "\xF0\x9F\x98\x80", "longer than 1023"},
      {"1024 units", std::string(1024, 'a'), "longer than 1023"},
      {"a NUL would end the name early", "out\0.wav"s, "NUL"},
      {"not UTF-8", "caf\xE9.wav", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string refusal;
    int calls = 0;
    // The callback counts its calls and returns true, so WithEnginePath returns true only when the
    // name was accepted and the callback actually ran.
    const bool taken = WithEnginePath(c.name, [&](const char16_t*) { return ++calls > 0; });
    // The same name goes through both entry points, and they must agree on whether it is accepted.
    EXPECT_EQ(EnginePath(c.name, &refusal).has_value(), c.refusal == nullptr);
    EXPECT_EQ(taken, c.refusal == nullptr);
    EXPECT_EQ(calls, taken ? 1 : 0) << "a refused name never reaches the export";
    if (c.refusal != nullptr) {
      // The refusal text must contain the expected phrase. For example, 1022 letters plus a
      // surrogate pair make 1024 units, so the text must say "longer than 1023".
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
  }
}

}  // namespace
}  // namespace mb::client

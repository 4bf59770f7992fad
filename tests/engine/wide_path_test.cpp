/*
 * Tests MB_PathToUtf8, which converts a UTF-16 path to UTF-8 and fails on a null pointer or an
 * unpaired surrogate. It also checks that exported file calls return false when their path cannot
 * be converted.
 */
#include "engine/core/wide_path.h"

#include <gtest/gtest.h>

#include "mimicbox/mb_engine.h"

namespace mb {
namespace {

TEST(WidePath, ConvertsValidUtf16ToUtf8) {
  std::string out;
  ASSERT_TRUE(MB_PathToUtf8(u"/tmp/Straße/日本/\U0001F3B5.wav", out));
  EXPECT_EQ(out, "/tmp/Straße/日本/\U0001F3B5.wav");
  ASSERT_TRUE(MB_PathToUtf8(u"", out));
  EXPECT_EQ(out, "");
}

TEST(WidePath, RejectsNullAndLoneSurrogates) {
  std::string out;
  EXPECT_FALSE(MB_PathToUtf8(nullptr, out));
  // 0xD800 followed by 'b', 0xDC00 with no high half before it, and 0xDBFF followed by the
  // terminator are each unpaired.
  const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
  const char16_t loneLow[] = {0xDC00, 0};
  const char16_t highAtEnd[] = {u'a', 0xDBFF, 0};
  EXPECT_FALSE(MB_PathToUtf8(loneHigh, out));
  EXPECT_FALSE(MB_PathToUtf8(loneLow, out));
  EXPECT_FALSE(MB_PathToUtf8(highAtEnd, out));
}

TEST(WidePath, ExportsFailOnInvalidPaths) {
  const char16_t bad[] = {u'x', 0xD800, 0};
  int16_t samples[4] = {1, 2, 3, 4};
  int32_t count = 0;
  EXPECT_FALSE(mb_sub_093(bad));
  EXPECT_FALSE(mb_sub_075(bad));
  EXPECT_FALSE(mb_sub_090(samples, 4, bad));
  EXPECT_FALSE(mb_sub_091(samples, &count, bad, 4));
  // A null count pointer with a plain path also fails.
  EXPECT_FALSE(mb_sub_091(samples, nullptr, u"/nonexistent.wav", 4));
  EXPECT_FALSE(mb_sub_006(bad, nullptr));
  EXPECT_FALSE(mb_sub_055(nullptr));
  EXPECT_FALSE(mb_sub_002(bad, u""));
  EXPECT_FALSE(mb_sub_020(bad, u""));
}

}  // namespace
}  // namespace mb

/*
 * Checks the pravik::utf8 helpers on raw bytes: validity, replacement of bad input, coding of
 * single code points and cutting by character count. Each test walks its own table; the middle one
 * hands what append writes to sequence_length and decode, so the three must agree.
 */
#include "common/utf8.hpp"

#include <gtest/gtest.h>

namespace u = pravik::utf8;

TEST(Utf8, ValidityAndLossyDecoding) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    bool valid;
    std::string lossy;
  };
  // Bytes that begin a well-formed sequence are replaced together, others one by one. E2 82 could
  // still become a character, so it gives one U+FFFD; A0 may not follow ED, so ED A0 80 gives
  // three.
  const Case cases[] = {
      {"", true, ""},
      {"LeagueClientUx", true, "LeagueClientUx"},
      {"\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x8E\xAE", true, "\xF0\x9F\x8E\xAE"},
      {"a\xFF"
       "b",
       false, "a" + r + "b"},
      {"\xC3", false, r},      // truncated at the end
      {"\xE2\x82", false, r},  // a maximal subpart is replaced once
      {"\xE2\x82"
       "A",
       false, r + "A"},
      {"\xED\xA0\x80", false, r + r + r},          // surrogates are not UTF-8
      {"\xC0\xAF", false, r + r},                  // overlong form
      {"\xF4\x90\x80\x80", false, r + r + r + r},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u::is_valid(c.in), c.valid) << c.in;
    EXPECT_EQ(u::lossy(c.in), c.lossy) << c.in;
  }
}

TEST(Utf8, CodePointsDecodeAndEncodeAtEveryLengthBoundary) {
  struct Case {
    char32_t c;
    std::string bytes;
  };
  const Case cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // The leading letter puts the sequence at offset 1, so code that ignores the offset or
    // overwrites earlier text fails.
    std::string out = "a";
    u::append(out, c.c);
    EXPECT_EQ(out, "a" + c.bytes) << std::hex << std::uint32_t(c.c);
    ASSERT_EQ(u::sequence_length(out, 1), c.bytes.size());
    EXPECT_EQ(u::decode(out, 1, c.bytes.size()), c.c);
  }
}

TEST(Utf8, FirstCharsCountsCharactersAndNeverCutsOne) {
  struct Case {
    std::string in;
    std::size_t count;
    std::string out;
  };
  // Counts are characters, not bytes: 2 from the last row keeps 1 + 3 = 4 bytes. A count beyond
  // the end gives the whole text.
  const Case cases[] = {
      {"", 3, ""},
      {"abc", 0, ""},
      {"abc", 2, "ab"},
      {"abc", 9, "abc"},
      {"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9"},
      {"\xC3\xA9t\xC3\xA9", 3, "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x8E\xAE\xF0\x9F\x8E\xAE", 1, "\xF0\x9F\x8E\xAE"},
      {"a\xE2\x86\x92z", 2, "a\xE2\x86\x92"},
  };
  for (const auto& c : cases) EXPECT_EQ(u::first_chars(c.in, c.count), c.out) << c.in;
}

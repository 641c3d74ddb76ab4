#include "common/lower_case.hpp"

#include <gtest/gtest.h>

TEST(LowerCase, FollowsTheFullUnicodeMapping) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"MiXeD", "mixed"},
      {"GRANDMASTER_1/..", "grandmaster_1/.."},    // only letters change
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},  // ÉTÉ -> été
      {"\xD0\x97\xD0\x9E\xD0\x9B\xD0\x9E\xD0\xA2\xD0\x9E",
       "\xD0\xB7\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x82\xD0\xBE"},      // ЗОЛОТО -> золото
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"},  // ΣΑΣ -> σας, final sigma
      {"\xC4\xB0", "i\xCC\x87"},                                 // İ -> i + combining dot
      {"\xE2\x84\xAA", "k"},                                     // KELVIN SIGN
      {"\xFF"
       "ABC",
       "\xFF"
       "ABC"},  // not UTF-8: unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(pravik::lower_case(c.in), c.out) << c.in;
}

#include "common/encode.hpp"

#include <gtest/gtest.h>

TEST(Encode, KeepsOnlyUnreservedBytes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"Hide on bush", "Hide%20on%20bush"},
      {"KR1#x/y?z&w=1+2%", "KR1%23x%2Fy%3Fz%26w%3D1%2B2%25"},
      {"\xC3\xA9l\xC3\xA8ve", "%C3%A9l%C3%A8ve"},  // UTF-8 bytes, uppercase hex
      {"a\r\nb", "a%0D%0Ab"},
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
      {"..", ".."},  // dots are unreserved; path safety is the caller's business
  };
  for (const auto& c : cases) EXPECT_EQ(pravik::encode(c.in), c.out) << c.in;
}

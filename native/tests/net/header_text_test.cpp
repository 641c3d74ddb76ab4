#include "net/header_text.hpp"

#include <gtest/gtest.h>

namespace n = pravik::net;

TEST(HeaderText, Base64MatchesTheRfcVectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(n::base64_encode(in), out) << in;
}

TEST(HeaderText, BasicAuthorizationAndHeaderChecks) {
  EXPECT_EQ(n::basic_authorization("riot", ""), "Basic cmlvdDo=");
  EXPECT_EQ(n::basic_authorization("riot", "s3cret"), "Basic cmlvdDpzM2NyZXQ=");
  EXPECT_TRUE(n::is_header_name("X-API-Key"));
  EXPECT_FALSE(n::is_header_name("X API"));
  EXPECT_FALSE(n::is_header_name(""));
  EXPECT_TRUE(n::is_header_value("Bearer abc"));
  EXPECT_FALSE(n::is_header_value("a\r\nX-Injected: 1"));
  EXPECT_FALSE(n::is_header_value(std::string_view("a\0b", 3)));
}

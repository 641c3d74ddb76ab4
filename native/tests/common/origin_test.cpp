/*
 * Checks which texts pravik::is_https_origin accepts: the lower-case https scheme, a host name or
 * IP address and an optional port, with nothing before or after. One table pairs each text with
 * the expected answer, accepted rows first, and a single loop runs them all, so a new rule needs
 * only a new row.
 */
#include "common/origin.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(HttpsOrigin, OnlySchemeHostAndPort) {
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"https://eu.i.example.com", true},
      {"https://EU-1.Example.com:8443", true},
      {"https://localhost", true},
      {"https://127.0.0.1:8443", true},
      {"https://[::1]:8443", true},
      {"https://[2001:db8::1]", true},
      {"https://a.com:1", true},
      {"https://a.com:65535", true},
      {"https://" + std::string(63, 'a') + ".com", true},

      {"http://a.com", false},
      {"HTTPS://a.com", false},
      {"https://", false},
      {"https://a.com/", false},
      {"https://a.com/x", false},
      {"https://a.com?x=1", false},
      {"https://a.com#x", false},
      {"https://user@a.com", false},
      {"https://user:pw@a.com", false},
      {"https://*", false},
      {"https://*.a.com", false},
      {"https://a.com;sandbox", false},
      {"https://a.com; script-src 'unsafe-eval'", false},
      {"https://'unsafe-eval'", false},
      {"https://a.com 'unsafe-eval'", false},
      {" https://a.com", false},
      {"https://a.com ", false},
      {"https://a .com", false},
      {"https://a.com\n", false},
      {"https://a..com", false},
      {"https://.a.com", false},
      {"https://a.com.", false},
      {"https://-a.com", false},
      {"https://a-.com", false},
      {"https://" + std::string(64, 'a') + ".com", false},
      {"https://a_b.com", false},
      {"https://caf\xC3\xA9.com", false},
      {"https://a.com:", false},
      {"https://a.com:0", false},
      {"https://a.com:65536", false},
      {"https://a.com:123456", false},
      {"https://a.com:+443", false},
      {"https://a.com:443:1", false},
      {"https://a.com:*", false},
      {"https://999.1.1.1", false},
      {"https://1.2.3", false},
      {"https://[::1", false},
      {"https://[::1]x", false},
      {"https://[not-ip]", false},
      {"https://[fe80::1%25eth0]", false},
      {std::string("https://a.com\0.evil", 18), false},
  };
  for (const auto& c : cases) EXPECT_EQ(pravik::is_https_origin(c.text), c.ok) << c.text;
}

#include "net/charset.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pravik::net {
namespace {

TEST(Charset, ParameterOfTheContentType) {
  const std::pair<std::string, std::string> cases[] = {
      {"text/plain; charset=ISO-8859-1", "iso-8859-1"},
      {"text/plain;charset=utf-8", "utf-8"},
      {"application/json; CHARSET = \"Windows-1252\"", "windows-1252"},
      {"text/plain; format=flowed; charset=latin1; x=y", "latin1"},
      {"text/plain; name=\"a;charset=ascii\"; charset=koi8-r", "koi8-r"},
      {"text/plain; name=\"a\\\"b;c\"; charset=koi8-r", "koi8-r"},
      {"text/plain", ""},
      {"", ""},
      {"text/plain; charset=", ""},
      {"text/plain; xcharset=latin1", ""},
  };
  for (const auto& [type, charset] : cases) EXPECT_EQ(charset_of(type), charset) << type;
}

TEST(Charset, DecodesToUtf8AndReplacesWhatIsInvalid) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string charset;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"iso-8859-1", "caf\xE9", "caf\xC3\xA9"},
      {"latin1", "\xA3\xFF", "\xC2\xA3\xC3\xBF"},
      {"windows-1252", "\x80 caf\xE9", "\xE2\x82\xAC caf\xC3\xA9"},
      {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"utf-16le", std::string("h\0i\0", 4), "hi"},
      {"shift_jis", "\x82\xA0", "\xE3\x81\x82"},
      // Invalid for the charset: one replacement per byte that cannot start a character.
      {"us-ascii",
       "a\xFF"
       "b",
       "a" + fffd + "b"},
      {"shift_jis", "\x82\xA0\x82", "\xE3\x81\x82" + fffd},
      {"utf-16le", std::string("h\0i", 3), "h" + fffd},
      // UTF-8, named or not, and charsets iconv does not know or that are no plain name.
      {"utf-8", "caf\xC3\xA9 \xFF", "caf\xC3\xA9 " + fffd},
      {"utf8", "ok", "ok"},
      {"", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"x-no-such-charset", "caf\xE9", "caf" + fffd},
      {"latin1//translit", "caf\xE9", "caf" + fffd},
      {"../latin1", "caf\xE9", "caf" + fffd},
      {"", "", ""},
      {"iso-8859-1", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_text(c.bytes, c.charset), c.text) << c.charset << ": " << c.bytes;
  }
}

TEST(Charset, LongTextsAreDecodedWhole) {
  std::string latin(100'000, '\xE9');
  std::string utf8;
  for (std::size_t i = 0; i < latin.size(); ++i) utf8 += "\xC3\xA9";
  EXPECT_EQ(decode_text(latin, "iso-8859-1"), utf8);
}

}  // namespace
}  // namespace pravik::net

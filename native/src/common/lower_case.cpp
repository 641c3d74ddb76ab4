/*
 * Lowers text by two routes: ASCII-only input is mapped byte by byte without ICU, anything else
 * goes through ICU's case mapping, and input that ICU cannot take comes back as it was.
 */
#include "common/lower_case.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <limits>

#include "common/utf8.hpp"

namespace pravik {

std::string lower_case(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  // ICU takes the length as an int32_t, so a longer text would not survive the cast below; it is
  // returned unchanged instead.
  if (!utf8::is_valid(text) || text.size() > std::size_t(std::numeric_limits<int32_t>::max())) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale (""): the same mapping whatever the user's language.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                            sink, nullptr, status);
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

}  // namespace pravik

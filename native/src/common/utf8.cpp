/*
 * Checks, decodes, encodes and repairs UTF-8. One routine, scan, judges a single sequence, and the
 * validity check, the sequence length and the lossy copy all rest on it, so they agree on what is
 * valid. decode, append and first_chars do no checking of their own and count on valid input.
 */
#include "common/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace pravik::utf8 {
namespace {

struct Scan {
  std::size_t length;  // bytes taken, at least 1
  bool valid;
};

// One sequence at s[i]: a valid one, or the maximal invalid subsequence to replace once.
Scan scan(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  if (c < 0x80) return {1, true};
  std::size_t len = 0;
  // Bounds of the second byte, narrowed below for four lead bytes: E0 and F0 would otherwise allow
  // overlong forms, ED surrogates, and F4 code points above U+10FFFF. Later bytes take the full
  // range.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t j = 1;
  for (; j < len && i + j < s.size(); ++j) {
    const unsigned char b = at(i + j);
    if (b < (j == 1 ? lo : 0x80) || b > (j == 1 ? hi : 0xBF)) break;
  }
  // For E2 82 41 the loop stops at 41 with j = 2: invalid, two bytes long, and 41 is scanned
  // afresh as a letter.
  return {j, j == len};
}

}  // namespace

std::size_t sequence_length(std::string_view s, std::size_t i) {
  Scan r = scan(s, i);
  return r.valid ? r.length : 0;
}

bool is_valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    // Most text is ASCII: eight bytes at a time while none has its high bit set.
    std::uint64_t word = 0;
    // A word with a high bit set is left to scan, which takes one sequence before the next eight
    // bytes are tried.
    while (i + sizeof word <= s.size()) {
      std::memcpy(&word, s.data() + i, sizeof word);
      if ((word & 0x8080808080808080u) != 0) break;
      i += sizeof word;
    }
    if (i == s.size()) break;
    Scan r = scan(s, i);
    if (!r.valid) return false;
    i += r.length;
  }
  return true;
}

char32_t decode(std::string_view s, std::size_t i, std::size_t length) {
  // Indexed by length, it strips the length marker from the lead byte: E2 82 AC with length 3
  // gives 2, then 0x82, then 0x20AC.
  static constexpr unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(s[i]) & lead_bits[length];
  for (std::size_t k = 1; k < length; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  return c;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_lossy(std::string_view in, std::string& out) {
  for (std::size_t i = 0; i < in.size();) {
    Scan r = scan(in, i);
    if (r.valid) {
      out.append(in.substr(i, r.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += r.length;
  }
}

std::string lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  append_lossy(in, out);
  return out;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Stopping at the start of the character after the last wanted one keeps that last one's
      // continuation bytes.
      if (count == 0) break;
      --count;
    }
  }
  return text.substr(0, i);
}

}  // namespace pravik::utf8

#include "common/utf8.hpp"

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
  return {j, j == len};
}

}  // namespace

std::size_t sequence_length(std::string_view s, std::size_t i) {
  Scan r = scan(s, i);
  return r.valid ? r.length : 0;
}

bool is_valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    Scan r = scan(s, i);
    if (!r.valid) return false;
    i += r.length;
  }
  return true;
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
      if (count == 0) break;
      --count;
    }
  }
  return text.substr(0, i);
}

}  // namespace pravik::utf8

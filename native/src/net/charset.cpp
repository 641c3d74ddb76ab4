/*
 * Finds the charset label in a Content-Type value and converts body bytes to UTF-8 with iconv.
 * charset_of walks the parameters after the first semicolon and returns a lower-cased label, which
 * decode_text takes together with the bytes. Missing, UTF-8, unusual or unknown labels go to
 * utf8::lossy; the rest go through a Converter made for that one call, so no conversion state
 * carries over between bodies.
 */
#include "net/charset.hpp"

#include "common/utf8.hpp"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

namespace pravik::net {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 0x7F may be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// A parameter value: a token, or a quoted string with backslash escapes.
std::string parameter_value(std::string_view v) {
  if (v.empty() || v.front() != '"') return std::string(trim(v));
  std::string out;
  for (std::size_t i = 1; i < v.size() && v[i] != '"'; ++i) {
    // An escaped quote is copied here, so it does not end the value; a backslash that is the very
    // last character is kept as it stands.
    if (v[i] == '\\' && i + 1 < v.size()) ++i;
    out += v[i];
  }
  return out;
}

// Only plain labels reach iconv: "//" suffixes and paths change what iconv_open does.
bool is_plain_label(std::string_view s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':' || c == '+';
  });
}

bool is_utf8(std::string_view label) {
  return label == "utf-8" || label == "utf8";
}

class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  // iconv_open reports failure as -1 rather than null, and such a descriptor must not be closed.
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::string run(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::array<char, 16 * 1024> chunk;
    char* in = const_cast<char*>(bytes.data());  // iconv does not write its input
    std::size_t in_left = bytes.size();
    for (;;) {
      char* to = chunk.data();
      std::size_t to_left = chunk.size();
      // Once the input is used up, one more call with a null input writes out whatever iconv still
      // holds; only when that succeeds is the text complete. Empty input goes straight to this
      // step.
      const bool flushing = in_left == 0;
      const std::size_t r = flushing ? iconv(cd_, nullptr, nullptr, &to, &to_left)
                                     : iconv(cd_, &in, &in_left, &to, &to_left);
      out.append(chunk.data(), std::size_t(to - chunk.data()));
      if (r != std::size_t(-1)) {
        if (flushing) return out;
        continue;
      }
      // The chunk is full, not the input bad: its contents are already appended, and in has
      // advanced past what was converted.
      if (errno == E2BIG) continue;
      // EILSEQ: one byte is skipped; EINVAL: the input ends inside a sequence.
      out += replacement;
      if (errno != EILSEQ || in_left == 0) {
        in_left = 0;
      } else {
        ++in;
        --in_left;
      }
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    }
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string charset_of(std::string_view content_type) {
  std::size_t semi = content_type.find(';');
  while (semi != std::string_view::npos) {
    std::string_view rest = content_type.substr(semi + 1);
    // A quoted value may itself hold ';'.
    std::size_t end = 0;
    bool quoted = false;
    for (; end < rest.size(); ++end) {
      if (rest[end] == '"') quoted = !quoted;
      // Skipping the escaped character can carry end past rest.size(); substr clamps it, and the
      // test for the next semicolon treats it as the end.
      if (quoted && rest[end] == '\\') ++end;
      if (!quoted && rest[end] == ';') break;
    }
    const std::string_view param = trim(rest.substr(0, end));
    const auto eq = param.find('=');
    if (eq != std::string_view::npos && lower(trim(param.substr(0, eq))) == "charset") {
      return lower(parameter_value(trim(param.substr(eq + 1))));
    }
    // rest starts at semi + 1, so end is shifted back into content_type: in
    // "a/b;x=1;charset=utf-8", semi 3 and end 3 give 7, the second semicolon.
    semi = end < rest.size() ? semi + 1 + end : std::string_view::npos;
  }
  return {};
}

std::string decode_text(std::string_view bytes, std::string_view charset) {
  const std::string label = lower(charset);
  if (label.empty() || is_utf8(label) || !is_plain_label(label)) return utf8::lossy(bytes);
  Converter converter(label);
  if (!converter.ok()) return utf8::lossy(bytes);
  return converter.run(bytes);
}

}  // namespace pravik::net

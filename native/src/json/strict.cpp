/*
 * Reads strict JSON in two ways. The parse functions build a whole value tree through
 * parse_document. A Cursor instead walks the text in place: the caller peeks, enters a container,
 * asks for its members or elements until the end step, reads or skips each value, and calls finish
 * last. at_ is the next unread byte and depth_ the number of containers entered; a failure is
 * recorded once and worded by failure(). The remaining functions describe values and turn a wrong
 * type or range into an error phrase.
 */
#include "json/strict.hpp"

#include <boost/json/serialize.hpp>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/utf8.hpp"
#include "json/value_parser.hpp"

namespace pravik::json {
namespace {

std::string format_double(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, ec == std::errc() ? end : buf);
  // Shortest form drops the fraction of a whole number, so 1.0 prints as "1" and gets ".0" back to
  // read as floating point. An exponent, or the "n" of "inf" and "nan", already tells it apart
  // from an integer.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a number token that from_chars found out of range is too small (it reads as zero, as
// Boost.JSON reads it) rather than too large: the power of ten of its first significant digit.
bool underflows(std::string_view token) {
  // The sign of the magnitude is enough, as the token is already known to be out of range.
  // "123e-400" has three integer digits, so 2 - 400 = -398: too small. "0.001e400" starts at -3
  // and ends at 397: too large.
  std::size_t i = token.starts_with('-') ? 1 : 0;
  long long magnitude = 0;
  bool significant = false;
  std::size_t int_digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    if (significant || token[i] != '0') {
      significant = true;
      ++int_digits;
    }
  }
  if (significant) {
    magnitude = static_cast<long long>(int_digits) - 1;
  } else if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && token[i] == '0'; ++i) --magnitude;
    --magnitude;
  }
  const std::size_t e = token.find_first_of("eE");
  if (e != std::string_view::npos) {
    std::size_t k = e + 1;
    const bool negative = k < token.size() && token[k] == '-';
    if (k < token.size() && (token[k] == '-' || token[k] == '+')) ++k;
    long long exponent = 0;
    for (; k < token.size(); ++k) {
      // The cap keeps a long run of exponent digits from overflowing, and is still far beyond the
      // range of a double.
      exponent = std::min<long long>(exponent * 10 + (token[k] - '0'), 1'000'000'000);
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude < 0;
}

Result<bj::value> parse_document(std::string_view text, Position position, detail::Repeats repeats,
                                 const bj::storage_ptr& storage) {
  bj::value out(storage);
  auto r = detail::parse_prefix(text, max_depth, out, repeats, storage);
  if (r.reason.empty() && r.used < text.size()) {
    r.reason = "trailing characters";
    // Counts the bytes up to and including the first one left over, the same way Cursor::syntax
    // counts.
    r.stop = r.used + 1;
  }
  if (r.reason.empty()) return out;
  if (position == Position::omitted) return fail(std::move(r.reason));
  return fail(detail::with_position(r.reason, text, r.stop));
}

}  // namespace

Result<bj::value> parse_strict(std::string_view text, Position position) {
  return parse_document(text, position, detail::Repeats::refused, bj::storage_ptr());
}

// The tree takes its memory from `storage`; with an Arena behind it, the value must be gone before
// the arena's reset().
Result<bj::value> parse_strict(std::string_view text, Position position,
                               const bj::storage_ptr& storage) {
  return parse_document(text, position, detail::Repeats::refused, storage);
}

// Differs from parse_strict only in how it has repeated keys treated.
Result<bj::value> parse_keeping_last(std::string_view text, Position position) {
  return parse_document(text, position, detail::Repeats::last_kept, bj::storage_ptr());
}

std::string describe(const bj::value& v) {
  switch (v.kind()) {
    case bj::kind::null:
      return "null";
    case bj::kind::bool_:
      return v.get_bool() ? "boolean `true`" : "boolean `false`";
    case bj::kind::int64:
      return "integer `" + std::to_string(v.get_int64()) + "`";
    case bj::kind::uint64:
      return "integer `" + std::to_string(v.get_uint64()) + "`";
    case bj::kind::double_:
      return "floating point `" + format_double(v.get_double()) + "`";
    case bj::kind::string:
      return "string " + bj::serialize(v);
    case bj::kind::array:
      return "a sequence";
    case bj::kind::object:
      return "a map";
  }
  return "a value";
}

std::string invalid_type(const bj::value& v, std::string_view expected) {
  return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

namespace detail {

// Boost.JSON holds an integer as either int64 or uint64, so both kinds are looked at. A double is
// refused as a wrong type even when it is whole, such as 1.0.
Result<std::int64_t> read_signed(const bj::value& v, std::int64_t lo, std::int64_t hi,
                                 std::string_view name) {
  if (v.is_int64()) {
    std::int64_t i = v.get_int64();
    if (i >= lo && i <= hi) return i;
  } else if (v.is_uint64()) {
    std::uint64_t u = v.get_uint64();
    if (u <= static_cast<std::uint64_t>(hi)) return static_cast<std::int64_t>(u);
  } else {
    return fail(invalid_type(v, name));
  }
  return fail("invalid value: " + describe(v) + ", expected " + std::string(name));
}

Result<std::uint64_t> read_unsigned(const bj::value& v, std::uint64_t hi, std::string_view name) {
  if (v.is_uint64()) {
    if (v.get_uint64() <= hi) return v.get_uint64();
  } else if (v.is_int64()) {
    std::int64_t i = v.get_int64();
    // The sign is tested before the cast, which would otherwise turn -1 into the largest 64-bit
    // value.
    if (i >= 0 && static_cast<std::uint64_t>(i) <= hi) return static_cast<std::uint64_t>(i);
  } else {
    return fail(invalid_type(v, name));
  }
  return fail("invalid value: " + describe(v) + ", expected " + std::string(name));
}

std::string compact(const bj::value& v) {
  return bj::serialize(v);
}

}  // namespace detail

// ---- Cursor

void Cursor::skip_whitespace() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
    ++at_;
  }
}

// Only the first failure is kept, so an outer reader that fails as a consequence cannot hide the
// real reason. The constant false lets callers write `return fail_at(...)`.
bool Cursor::fail_at(std::size_t stop, std::string reason) {
  if (!failed_) {
    failed_ = true;
    stop_ = stop;
    reason_ = std::move(reason);
  }
  return false;
}

bool Cursor::fail(std::string reason) {
  return fail_at(at_, std::move(reason));
}

bool Cursor::fail_at_key(std::string reason) {
  return fail_at(key_end_, std::move(reason));
}

// Counts the offending byte in, whereas fail() stops at what has been read. At the end of the text
// there is no byte to count.
bool Cursor::syntax(std::string_view reason) {
  return fail_at(at_ < text_.size() ? at_ + 1 : at_, std::string(reason));
}

bool Cursor::eof(std::string_view reason) {
  return fail_at(text_.size(), std::string(reason));
}

std::string Cursor::failure(Position position) const {
  if (position == Position::omitted) return reason_;
  return detail::with_position(reason_, text_, stop_);
}

// Moves past whitespace but takes nothing of the value. The answer rests on the first byte alone,
// so Next::literal or Next::number may still turn out malformed when read.
Cursor::Next Cursor::peek() {
  skip_whitespace();
  if (at_ == text_.size()) return Next::end;
  switch (text_[at_]) {
    case '{':
      return Next::object;
    case '[':
      return Next::array;
    case '"':
      return Next::string;
    case 't':
    case 'f':
    case 'n':
      return Next::literal;
    case '-':
      return Next::number;
    default:
      return is_digit(text_[at_]) ? Next::number : Next::other;
  }
}

// Of a container it takes only the opening bracket and gives an empty one, leaving depth_ as it
// was. That suffices for invalid_type, which names the kind and then fails.
bool Cursor::scalar(bj::value& out) {
  switch (peek()) {
    case Next::object:
      ++at_;
      out = bj::object();
      return true;
    case Next::array:
      ++at_;
      out = bj::array();
      return true;
    case Next::string: {
      std::string_view s;
      if (!read_text(s)) return false;
      out = bj::string(s);
      return true;
    }
    case Next::number:
      return number(out);
    case Next::literal:
      return literal(out);
    case Next::end:
      return eof("EOF while parsing a value");
    case Next::other:
      break;
  }
  return syntax("expected value");
}

// Returns false in either case: a malformed value reports its own syntax error, and a well-formed
// one the mismatch, placed just after what was read.
bool Cursor::invalid_type(std::string_view expected) {
  bj::value v;
  if (!scalar(v)) return false;
  return fail(json::invalid_type(v, expected));
}

// at_ must stand on the opening quotation mark, as it does once peek() has answered Next::string;
// this is not checked.
bool Cursor::string(std::string& out) {
  std::string_view s;
  if (!read_text(s)) return false;
  out.assign(s.data(), s.size());
  return true;
}

// False can mean two things: another value stands next and nothing but whitespace was taken, or a
// word starting with "n" was misspelt and a failure is recorded.
bool Cursor::null() {
  if (peek() != Next::literal || text_[at_] != 'n') return false;
  bj::value v;
  return literal(v);
}

bool Cursor::value(bj::value& out) {
  skip_whitespace();
  if (at_ == text_.size()) return eof("EOF while parsing a value");
  // The containers already open count against the limit, so a subtree cannot nest deeper here than
  // when the whole document is parsed at once. The stop it reports is relative to at_, hence the
  // sum below.
  auto r = detail::parse_prefix(text_.substr(at_), max_depth - depth_, out);
  if (!r.reason.empty()) return fail_at(at_ + r.stop, std::move(r.reason));
  at_ += r.used;
  return true;
}

// The result is a view, either of the text or of scratch_. One in scratch_ lasts only until the
// next string with an escape is read, so a caller that needs it longer must copy it.
bool Cursor::read_text(std::string_view& out) {
  ++at_;  // the opening quotation mark
  const std::size_t start = at_;
  // Most strings hold no escape: they are handed out as a view of the text.
  while (at_ < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') {
      out = text_.substr(start, at_ - start);
      ++at_;
      return true;
    }
    if (c == '\\') break;
    if (c < 0x20) return syntax("control character (\\u0000-\\u001F) found while parsing a string");
    if (c < 0x80) {
      ++at_;
      continue;
    }
    const std::size_t n = utf8::sequence_length(text_, at_);
    if (n == 0) return syntax("invalid UTF-8 in string");
    at_ += n;
  }
  if (at_ == text_.size()) return eof("EOF while parsing a string");
  // An escape was met: from here the decoded text is built in scratch_, beginning with the plain
  // part already passed.
  scratch_.assign(text_.data() + start, at_ - start);
  while (at_ < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') {
      ++at_;
      out = scratch_;
      return true;
    }
    if (c < 0x20) return syntax("control character (\\u0000-\\u001F) found while parsing a string");
    if (c >= 0x80) {
      const std::size_t n = utf8::sequence_length(text_, at_);
      if (n == 0) return syntax("invalid UTF-8 in string");
      scratch_.append(text_.data() + at_, n);
      at_ += n;
      continue;
    }
    if (c != '\\') {
      scratch_ += static_cast<char>(c);
      ++at_;
      continue;
    }
    if (++at_ == text_.size()) return eof("EOF while parsing a string");
    const char e = text_[at_];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        scratch_ += e;
        break;
      case 'b':
        scratch_ += '\b';
        break;
      case 'f':
        scratch_ += '\f';
        break;
      case 'n':
        scratch_ += '\n';
        break;
      case 'r':
        scratch_ += '\r';
        break;
      case 't':
        scratch_ += '\t';
        break;
      case 'u': {
        // Steps before each read, so it starts on the "u" and ends on the fourth digit; the step
        // after the switch then leaves the escape.
        const auto hex4 = [&](std::uint32_t& cp) {
          cp = 0;
          for (int k = 0; k < 4; ++k) {
            if (++at_ == text_.size()) return eof("EOF while parsing a string");
            const int d = hex_digit(text_[at_]);
            if (d < 0) return syntax("invalid escape");
            cp = cp * 16 + static_cast<std::uint32_t>(d);
          }
          return true;
        };
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return syntax("lone trailing surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // at_ is on the last digit of the first half, so the next two bytes must open the second
          // escape.
          if (at_ + 2 >= text_.size() || text_[at_ + 1] != '\\' || text_[at_ + 2] != 'u') {
            return syntax("lone leading surrogate in hex escape");
          }
          // Puts at_ on the second "u", where hex4 expects to start.
          at_ += 2;
          std::uint32_t low = 0;
          if (!hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return syntax("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8::append(scratch_, cp);
        break;
      }
      default:
        return syntax("invalid escape");
    }
    ++at_;
  }
  return eof("EOF while parsing a string");
}

struct Cursor::NumberToken {
  std::size_t start = 0;
  bool negative = false;
  bool integer = true;
  bool overflow = false;  // more than 64 bits of integer digits
  std::uint64_t magnitude = 0;
};

// Checks the form of a number and gathers its integer part without computing a fraction or
// exponent. at_ must stand on "-" or a digit, and ends just past the token.
bool Cursor::scan_number(NumberToken& token) {
  token.start = at_;
  token.negative = text_[at_] == '-';
  if (token.negative) ++at_;
  if (at_ == text_.size()) return eof("EOF while parsing a value");
  // Nothing may follow a leading zero but a fraction or exponent. In "01" the token ends after
  // "0", and the "1" is left for the next read to refuse.
  if (text_[at_] == '0') {
    ++at_;
  } else if (is_digit(text_[at_])) {
    for (; at_ < text_.size() && is_digit(text_[at_]); ++at_) {
      const auto d = static_cast<std::uint64_t>(text_[at_] - '0');
      // Tested before multiplying: with 1844674407370955161 gathered, a 5 still fits 64 bits and a
      // 6 does not. Once the flag is set the magnitude has wrapped and must not be used.
      if (token.magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
        token.overflow = true;
      }
      token.magnitude = token.magnitude * 10 + d;
    }
  } else {
    return syntax("invalid number");
  }
  if (at_ < text_.size() && text_[at_] == '.') {
    token.integer = false;
    ++at_;
    if (at_ == text_.size()) return eof("EOF while parsing a value");
    if (!is_digit(text_[at_])) return syntax("invalid number");
    while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
  }
  if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    token.integer = false;
    ++at_;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (at_ == text_.size()) return eof("EOF while parsing a value");
    if (!is_digit(text_[at_])) return syntax("invalid number");
    while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
  }
  return true;
}

bool Cursor::number(bj::value& out) {
  NumberToken t;
  if (!scan_number(t)) return false;
  if (t.integer && !t.overflow) {
    constexpr auto i64_max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!t.negative) {
      // int64 is preferred and uint64 is left for values above its maximum, so equal numbers
      // always come out as the same kind.
      if (t.magnitude <= i64_max) {
        out = static_cast<std::int64_t>(t.magnitude);
      } else {
        out = t.magnitude;
      }
      return true;
    }
    // The negative side reaches one further, to -2^63. Negating in unsigned arithmetic avoids the
    // signed overflow that this value would cause.
    if (t.magnitude <= i64_max + 1) {
      out = static_cast<std::int64_t>(0 - t.magnitude);  // two's complement, as the value is
      return true;
    }
  }
  // A fraction, an exponent or an integer beyond 64 bits: a double, as Boost.JSON reads it.
  const std::string_view token = text_.substr(t.start, at_ - t.start);
  double d = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
  if (ec == std::errc::result_out_of_range) {
    if (!underflows(token)) return fail("number out of range");
    // Too small a number reads as zero and keeps its sign: "-1e-400" gives -0.0.
    d = t.negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || end != token.data() + token.size()) {
    return fail("invalid number");
  }
  out = d;
  return true;
}

bool Cursor::literal(bj::value& out) {
  // Stops at the first wrong byte, so "trux" is reported at the "x" and "tru" as an early end.
  const auto take = [&](std::string_view word) {
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (at_ == text_.size()) return eof("EOF while parsing a value");
      if (text_[at_] != word[k]) return syntax("expected value");
      ++at_;
    }
    return true;
  };
  switch (text_[at_]) {
    case 't':
      if (!take("true")) return false;
      out = true;
      return true;
    case 'f':
      if (!take("false")) return false;
      out = false;
      return true;
    // Whatever is neither "t" nor "f" is matched against "null"; callers come here only after
    // peek() saw one of the three letters.
    default:
      if (!take("null")) return false;
      out = nullptr;
      return true;
  }
}

// Steps over the opening bracket without looking at it, so peek() must have named the container
// first. The level taken here is given back by next_item when it meets the closing bracket.
bool Cursor::enter() {
  if (++depth_ > max_depth) return syntax("recursion limit exceeded");
  ++at_;
  return true;
}

bool Cursor::begin_object() {
  skip_whitespace();
  return enter();
}

bool Cursor::begin_array() {
  skip_whitespace();
  return enter();
}

// The caller sets `first` to true on entering a container and passes the same variable each time.
// The closing bracket is looked for before the comma, so "[]" ends at once, while in "[1,]" the
// bracket after the comma is a trailing comma. In "[,1]" the first comma is taken for an item, and
// reading that value fails.
Cursor::Step Cursor::next_item(bool& first, char close, std::string_view inside,
                               std::string_view expected) {
  skip_whitespace();
  if (at_ == text_.size()) return halt(eof(inside));
  if (text_[at_] == close) {
    ++at_;
    --depth_;
    return Step::end;
  }
  if (!first) {
    if (text_[at_] != ',') return halt(syntax(expected));
    ++at_;
    skip_whitespace();
    if (at_ == text_.size()) return halt(eof(inside));
    if (text_[at_] == close) return halt(syntax("trailing comma"));
  }
  first = false;
  return Step::item;
}

Cursor::Step Cursor::next_member(bool& first, std::string_view& key) {
  const Step step = next_item(first, '}', "EOF while parsing an object", "expected `,` or `}`");
  if (step != Step::item) return step;
  if (text_[at_] != '"') return halt(syntax("key must be a string"));
  if (!read_text(key)) return Step::error;
  // Kept so that fail_at_key can still point at the key once the colon or the value has been read.
  key_end_ = at_;
  skip_whitespace();
  if (at_ == text_.size()) return halt(eof("EOF while parsing an object"));
  if (text_[at_] != ':') return halt(syntax("expected `:`"));
  ++at_;
  // at_ is now just past the colon, and the caller must read or skip the value before asking for
  // the next member. A repeated key is handed out each time it occurs.
  return Step::item;
}

Cursor::Step Cursor::next_element(bool& first) {
  return next_item(first, ']', "EOF while parsing a list", "expected `,` or `]`");
}

// Without recursion, so that no nesting can exhaust the stack; skip_stack_ holds one letter per
// open container ('o' object, 'a' array) and its top says whether a member has been read.
bool Cursor::skip() {
  skip_stack_.clear();
  bool first = false;
  for (;;) {
    // A value stands next.
    switch (peek()) {
      case Next::object:
        if (!enter()) return false;
        skip_stack_ += 'o';
        first = true;
        break;
      case Next::array:
        if (!enter()) return false;
        skip_stack_ += 'a';
        first = true;
        break;
      case Next::string: {
        std::string_view s;
        if (!read_text(s)) return false;
        break;
      }
      case Next::number: {
        // Only the form is checked; no value is computed.
        NumberToken token;
        if (!scan_number(token)) return false;
        break;
      }
      case Next::literal: {
        bj::value v;
        if (!literal(v)) return false;
        break;
      }
      case Next::end:
        return eof("EOF while parsing a value");
      case Next::other:
        return syntax("expected value");
    }
    // Close what is done, up to the next value or the end of the skipped one.
    for (;;) {
      // A value has just ended. With no container open it was the one to skip; otherwise its
      // container is asked for the next item, and as many containers are closed as end here.
      if (skip_stack_.empty()) return true;
      Step step;
      if (skip_stack_.back() == 'o') {
        std::string_view key;
        step = next_member(first, key);
      } else {
        step = next_element(first);
      }
      if (step == Step::error) return false;
      if (step == Step::item) break;
      skip_stack_.pop_back();
      // The enclosing container has had an item, namely the one just closed. In "[{},1]" the empty
      // object leaves `first` true, and without this the comma would be taken for a value.
      first = false;
    }
  }
}

// To be called after the outermost value: reading a value stops at its end, so text behind it is
// noticed only here.
bool Cursor::finish() {
  skip_whitespace();
  if (at_ == text_.size()) return true;
  return syntax("trailing characters");
}

}  // namespace pravik::json

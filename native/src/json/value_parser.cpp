#include "json/value_parser.hpp"

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>
#include <charconv>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

namespace pravik::json::detail {
namespace {

namespace bj = boost::json;

// The keys of every object still open, to find the first key that repeats within one of them.
// Keys are views of the input where the parser hands them out from it (no escapes), copies
// otherwise.
class OpenKeys {
 public:
  explicit OpenKeys(std::string_view input) : input_(input) {}

  void open() { frames_.push_back(Frame{copies_.size(), {}}); }

  void close() {
    copies_.resize(frames_.back().first_copy);
    frames_.pop_back();
  }

  // False when the innermost open object has the key already.
  bool insert(std::string_view key) {
    if (!in_input(key)) key = copies_.emplace_back(key);
    return frames_.back().keys.insert(key).second;
  }

 private:
  struct Frame {
    std::size_t first_copy;
    std::unordered_set<std::string_view> keys;
  };

  bool in_input(std::string_view key) const {
    const std::less_equal<const char*> le;
    return le(input_.data(), key.data()) &&
           le(key.data() + key.size(), input_.data() + input_.size());
  }

  std::string_view input_;
  std::list<std::string> copies_;  // growing it moves no string, so the views stay valid
  std::vector<Frame> frames_;
};

// Builds the value as boost::json::parser does and refuses numbers out of range. Every key the
// document holds is counted: where the built tree holds fewer, some object had a key twice (the
// value stack keeps only the last). Finding which one is the Track form's job, which keeps the
// keys of every open object; the common case does not pay for that.
template <bool Track>
class StrictHandler {
 public:
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

  StrictHandler(std::string_view input, const bj::storage_ptr& storage, unsigned char* buffer,
                std::size_t size)
      : storage(storage), stack(storage, buffer, size), keys(input) {}

  const bj::storage_ptr& storage;
  bj::value_stack stack;
  OpenKeys keys;
  std::size_t key_count = 0;
  std::string key;         // a key that arrived in parts
  std::string number;      // the text of a number that arrived in parts
  std::string reason;      // set when this handler refused the document
  std::size_t unread = 0;  // bytes of the refused token the parser has not counted yet

  bool on_document_begin(bj::error_code&) {
    stack.reset(storage);
    return true;
  }
  bool on_document_end(bj::error_code&) { return true; }
  bool on_array_begin(bj::error_code&) { return true; }
  bool on_array_end(std::size_t n, bj::error_code&) {
    stack.push_array(n);
    return true;
  }
  bool on_object_begin(bj::error_code&) {
    if constexpr (Track) keys.open();
    return true;
  }
  bool on_object_end(std::size_t n, bj::error_code&) {
    if constexpr (Track) keys.close();
    key_count += n;
    stack.push_object(n);
    return true;
  }
  bool on_string_part(bj::string_view s, std::size_t, bj::error_code&) {
    stack.push_chars(s);
    return true;
  }
  bool on_string(bj::string_view s, std::size_t, bj::error_code&) {
    stack.push_string(s);
    return true;
  }
  bool on_key_part(bj::string_view s, std::size_t, bj::error_code&) {
    if constexpr (Track) key.append(s.data(), s.size());
    stack.push_chars(s);
    return true;
  }
  bool on_key(bj::string_view s, std::size_t, bj::error_code& ec) {
    if constexpr (Track) {
      std::string_view whole(s.data(), s.size());
      if (!key.empty()) {
        key.append(s.data(), s.size());
        whole = key;
      }
      if (!keys.insert(whole)) {
        reason = "duplicate field `" + std::string(whole) + "`";
        unread = 1;  // the key's closing quotation mark
        ec = bj::error::syntax;
        return false;
      }
      key.clear();
    }
    stack.push_key(s);
    return true;
  }
  bool on_number_part(bj::string_view s, bj::error_code&) {
    number.append(s.data(), s.size());
    return true;
  }
  bool on_int64(std::int64_t i, bj::string_view, bj::error_code&) {
    number.clear();
    stack.push_int64(i);
    return true;
  }
  bool on_uint64(std::uint64_t u, bj::string_view, bj::error_code&) {
    number.clear();
    stack.push_uint64(u);
    return true;
  }
  bool on_double(double d, bj::string_view s, bj::error_code& ec) {
    // Boost.JSON 1.81 may miss the nearest double by a unit in the last place (23 digits such as
    // 12345678901230564890123); the record reader rounds correctly, and so must this. Out of range
    // the library's reading stands: zero below, infinity above.
    number.append(s.data(), s.size());
    double nearest = 0;
    const auto [end, err] = std::from_chars(number.data(), number.data() + number.size(), nearest);
    if (err == std::errc() && end == number.data() + number.size()) d = nearest;
    number.clear();
    if (!std::isfinite(d)) {
      reason = "number out of range";
      ec = bj::error::exponent_overflow;
      return false;
    }
    stack.push_double(d);
    return true;
  }
  bool on_bool(bool b, bj::error_code&) {
    stack.push_bool(b);
    return true;
  }
  bool on_null(bj::error_code&) {
    stack.push_null();
    return true;
  }
  bool on_comment_part(bj::string_view, bj::error_code&) { return true; }
  bool on_comment(bj::string_view, bj::error_code&) { return true; }
};

std::string reason_of(const bj::error_code& ec) {
  if (ec == bj::error::too_deep) return "recursion limit exceeded";
  if (ec == bj::error::exponent_overflow) return "number out of range";
  if (ec == bj::error::incomplete) return "EOF while parsing a value";
  return ec.message();
}

// The members of every object in the tree. The parse's depth limit bounds the recursion.
std::size_t members_in(const bj::value& v) {
  std::size_t count = 0;
  if (const auto* o = v.if_object()) {
    count += o->size();
    for (const auto& member : *o) {
      if (member.value().is_structured()) count += members_in(member.value());
    }
  } else if (const auto* a = v.if_array()) {
    for (const auto& item : *a) {
      if (item.is_structured()) count += members_in(item);
    }
  }
  return count;
}

template <bool Track>
PrefixParse run(std::string_view text, std::size_t depth, bj::value& out, std::size_t& keys,
                const bj::storage_ptr& storage) {
  bj::parse_options options;
  options.max_depth = depth;
  // As boost::json::parse does: the stack of values under construction starts on our own stack.
  unsigned char buffer[BOOST_JSON_STACK_BUFFER_SIZE];
  bj::basic_parser<StrictHandler<Track>> p(options, text, storage, buffer, sizeof buffer);
  bj::error_code ec;
  const std::size_t n = p.write_some(false, text.data(), text.size(), ec);
  PrefixParse r;
  if (!ec) {
    r.used = n;
    keys = p.handler().key_count;
    out = p.handler().stack.release();
    return r;
  }
  if (!p.handler().reason.empty()) {
    r.reason = std::move(p.handler().reason);
    r.stop = std::min(n + p.handler().unread, text.size());
  } else {
    r.reason = reason_of(ec);
    // The character that did not fit counts as read; at the end there is none.
    r.stop = n < text.size() && ec != bj::error::incomplete ? n + 1 : n;
  }
  return r;
}

}  // namespace

PrefixParse parse_prefix(std::string_view text, std::size_t depth, bj::value& out, Repeats repeats,
                         const bj::storage_ptr& storage) {
  std::size_t keys = 0;
  PrefixParse r = run<false>(text, depth, out, keys, storage);
  // The value stack has kept the later of two equal keys already.
  if (repeats == Repeats::last_kept) return r;
  if (!r.reason.empty() || members_in(out) == keys) return r;
  out = nullptr;
  r = run<true>(text, depth, out, keys, storage);
  if (r.reason.empty()) r.reason = "duplicate field";  // not reached: the second read finds it
  return r;
}

std::string with_position(std::string_view reason, std::string_view text, std::size_t stop) {
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t i = 0; i < stop && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 0;
    } else if ((c & 0xC0) != 0x80) {  // a character is counted at its first byte
      ++column;
    }
  }
  std::string out(reason);
  out += " at line " + std::to_string(line) + " column " + std::to_string(column);
  return out;
}

}  // namespace pravik::json::detail

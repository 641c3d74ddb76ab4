#include "json/strict.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value_stack.hpp>
#include <charconv>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace pravik::json {
namespace {

// Builds the value like boost::json::parser does, and refuses a key that repeats within one object.
class StrictHandler {
 public:
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

  bj::value_stack stack;
  std::vector<std::unordered_set<std::string>> keys;
  std::string key;
  std::string duplicate;

  bool on_document_begin(bj::error_code&) {
    stack.reset();
    return true;
  }
  bool on_document_end(bj::error_code&) { return true; }
  bool on_array_begin(bj::error_code&) { return true; }
  bool on_array_end(std::size_t n, bj::error_code&) {
    stack.push_array(n);
    return true;
  }
  bool on_object_begin(bj::error_code&) {
    keys.emplace_back();
    return true;
  }
  bool on_object_end(std::size_t n, bj::error_code&) {
    keys.pop_back();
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
    key.append(s.data(), s.size());
    stack.push_chars(s);
    return true;
  }
  bool on_key(bj::string_view s, std::size_t, bj::error_code& ec) {
    key.append(s.data(), s.size());
    if (!keys.back().insert(key).second) {
      duplicate = key;
      ec = bj::error::syntax;
      return false;
    }
    key.clear();
    stack.push_key(s);
    return true;
  }
  bool on_number_part(bj::string_view, bj::error_code&) { return true; }
  bool on_int64(std::int64_t i, bj::string_view, bj::error_code&) {
    stack.push_int64(i);
    return true;
  }
  bool on_uint64(std::uint64_t u, bj::string_view, bj::error_code&) {
    stack.push_uint64(u);
    return true;
  }
  bool on_double(double d, bj::string_view, bj::error_code&) {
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

std::string format_double(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, ec == std::errc() ? end : buf);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

Result<bj::value> parse_strict(std::string_view text) {
  bj::basic_parser<StrictHandler> p{bj::parse_options{}};
  bj::error_code ec;
  std::size_t n = p.write_some(false, text.data(), text.size(), ec);
  if (!ec && n < text.size()) ec = bj::error::extra_data;
  if (ec) {
    if (!p.handler().duplicate.empty()) {
      return fail("duplicate field `" + p.handler().duplicate + "`");
    }
    return fail(ec.message() + " at offset " + std::to_string(n));
  }
  return p.handler().stack.release();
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
    if (i >= 0 && static_cast<std::uint64_t>(i) <= hi) return static_cast<std::uint64_t>(i);
  } else {
    return fail(invalid_type(v, name));
  }
  return fail("invalid value: " + describe(v) + ", expected " + std::string(name));
}

}  // namespace detail

Result<Fields> Fields::of(const bj::value& v, std::string_view record, Form form) {
  if (v.is_object()) return Fields(&v.get_object(), nullptr, std::string(record));
  if (form == Form::object_or_array && v.is_array()) {
    return Fields(nullptr, &v.get_array(), std::string(record));
  }
  return fail(invalid_type(v, record));
}

const bj::value* Fields::next(std::string_view key) {
  std::size_t i = index_++;
  if (object_ != nullptr) return object_->if_contains(key);
  return i < array_->size() ? &(*array_)[i] : nullptr;
}

std::string Fields::missing(std::string_view key) const {
  if (object_ != nullptr) return "missing field `" + std::string(key) + "`";
  return "invalid length " + std::to_string(array_->size()) + ", expected " + record_ +
         " with more elements";
}

}  // namespace pravik::json

// The whole-document parser: parse_strict, parse_keeping_last, and the record reader's own scanner
// that skips members a record does not declare.
//
// Properties, against Boost.JSON's own parser: a document it reads is read the same (doubles to the
// nearest, numbers beyond the double range refused); one it refuses is refused; parse_strict
// refuses exactly the documents with a key twice in one object; skipping accepts exactly the
// well-formed documents, numbers beyond the double range included; a refusal names its place.
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "json/strict.hpp"
#include "support/check.hpp"

namespace pravik::fuzz::whole {

// Reads any value and keeps nothing of it.
struct Skipped {};

}  // namespace pravik::fuzz::whole

template <>
struct pravik::json::Reader<pravik::fuzz::whole::Skipped> {
  static bool read(Cursor& c, pravik::fuzz::whole::Skipped&) { return c.skip(); }
};

namespace {

namespace bj = boost::json;
namespace json = pravik::json;
using pravik::fuzz::check;

// Finds a key given twice in one object the plain way: the keys of every open object in a set.
class RepeatedKeys {
 public:
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

  bool repeated = false;

  bool on_document_begin(bj::error_code&) { return true; }
  bool on_document_end(bj::error_code&) { return true; }
  bool on_array_begin(bj::error_code&) { return true; }
  bool on_array_end(std::size_t, bj::error_code&) { return true; }
  bool on_object_begin(bj::error_code&) {
    open_.emplace_back();
    return true;
  }
  bool on_object_end(std::size_t, bj::error_code&) {
    open_.pop_back();
    return true;
  }
  bool on_string_part(bj::string_view, std::size_t, bj::error_code&) { return true; }
  bool on_string(bj::string_view, std::size_t, bj::error_code&) { return true; }
  bool on_key_part(bj::string_view s, std::size_t, bj::error_code&) {
    key_.append(s.data(), s.size());
    return true;
  }
  bool on_key(bj::string_view s, std::size_t, bj::error_code&) {
    key_.append(s.data(), s.size());
    if (!open_.back().insert(key_).second) repeated = true;
    key_.clear();
    return true;
  }
  bool on_number_part(bj::string_view, bj::error_code&) { return true; }
  bool on_int64(std::int64_t, bj::string_view, bj::error_code&) { return true; }
  bool on_uint64(std::uint64_t, bj::string_view, bj::error_code&) { return true; }
  bool on_double(double, bj::string_view, bj::error_code&) { return true; }
  bool on_bool(bool, bj::error_code&) { return true; }
  bool on_null(bj::error_code&) { return true; }
  bool on_comment_part(bj::string_view, bj::error_code&) { return true; }
  bool on_comment(bj::string_view, bj::error_code&) { return true; }

 private:
  std::vector<std::set<std::string>> open_;
  std::string key_;
};

bool has_repeated_key(std::string_view text) {
  bj::basic_parser<RepeatedKeys> p(bj::parse_options{.max_depth = json::max_depth});
  bj::error_code ec;
  p.write_some(false, text.data(), text.size(), ec);
  return p.handler().repeated;
}

bool near(double a, double b) {
  if (a == b) return true;
  return std::nextafter(a, b) == b || std::nextafter(std::nextafter(a, b), b) == b;
}

// Equal, except that Boost.JSON's doubles may be a unit or two in the last place off the nearest.
// Where Boost.JSON reads a number as infinite or not a number, ours is its nearest double: zero
// for a zero with a large exponent (0e400), the largest double for one that rounds down to it.
bool same_document(const bj::value& ours, const bj::value& boost) {
  if (ours.is_double() && boost.is_double()) {
    const double a = ours.get_double();
    const double b = boost.get_double();
    if (!std::isfinite(b)) return a == 0 || std::abs(a) == std::numeric_limits<double>::max();
    return near(a, b);
  }
  if (ours.kind() != boost.kind()) return false;
  if (const auto* a = ours.if_array()) {
    const auto& b = boost.get_array();
    if (a->size() != b.size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (!same_document((*a)[i], b[i])) return false;
    }
    return true;
  }
  if (const auto* o = ours.if_object()) {
    const auto& b = boost.get_object();
    if (o->size() != b.size()) return false;
    auto it = b.begin();
    for (const auto& member : *o) {
      if (member.key() != it->key() || !same_document(member.value(), it->value())) return false;
      ++it;
    }
    return true;
  }
  return ours == boost;
}

bool has_non_finite(const bj::value& v) {
  if (v.is_double()) return !std::isfinite(v.get_double());
  if (const auto* a = v.if_array()) {
    for (const auto& item : *a) {
      if (has_non_finite(item)) return true;
    }
  }
  if (const auto* o = v.if_object()) {
    for (const auto& member : *o) {
      if (has_non_finite(member.value())) return true;
    }
  }
  return false;
}

void refusal_names_its_place(const pravik::Result<bj::value>& shown,
                             const pravik::Result<bj::value>& omitted) {
  check(shown.has_value() == omitted.has_value(), "the position changes nothing but the text");
  if (shown) return;
  check(!omitted.error().empty() && shown.error().starts_with(omitted.error() + " at line "),
        "a refusal is its reason and its place",
        [&] { return shown.error() + " / " + omitted.error(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text = pravik::fuzz::as_text(data, size);
  auto strict = json::parse_strict(text);
  auto keeping = json::parse_keeping_last(text);
  refusal_names_its_place(strict, json::parse_strict(text, json::Position::omitted));
  refusal_names_its_place(keeping, json::parse_keeping_last(text, json::Position::omitted));

  bj::error_code ec;
  const bj::value boost = bj::parse(bj::string_view(text.data(), text.size()), ec, {},
                                    bj::parse_options{.max_depth = json::max_depth});
  const auto ours = [&] { return keeping ? bj::serialize(*keeping) : keeping.error(); };
  if (ec) {
    check(!keeping, "a document Boost.JSON refuses is refused", ours);
  } else if (!keeping) {
    check(keeping.error().starts_with("number out of range") && has_non_finite(boost),
          "only a number beyond the double range refuses a document Boost.JSON reads", ours);
  } else {
    check(same_document(*keeping, boost), "a document reads as Boost.JSON reads it",
          [&] { return bj::serialize(*keeping) + " / " + bj::serialize(boost); });
  }

  const bool repeated = keeping && has_repeated_key(text);
  check(strict.has_value() == (keeping && !repeated),
        "parse_strict refuses exactly the documents with a key twice in one object",
        [&] { return strict ? std::string("read") : strict.error(); });
  if (strict) check(*strict == *keeping, "parse_strict reads as parse_keeping_last does");
  if (repeated) {
    check(strict.error().starts_with("duplicate field"), "a repeated key is named",
          [&] { return strict.error(); });
  }

  // The record reader's paths: a value handed on, and members skipped unread.
  auto value = json::parse<bj::value>(text);
  check(value.has_value() == strict.has_value(), "a value handed on is read as parse_strict does",
        [&] { return value ? std::string("read") : value.error(); });
  if (value) check(*value == *strict, "a value handed on is the document");
  // Skipping converts no number, so one beyond the double range passes where Boost.JSON reads it
  // as infinite; only ten-digit exponents, which Boost.JSON refuses, are left out.
  if (pravik::fuzz::has_huge_exponent(text)) return 0;
  auto skipped = json::parse<pravik::fuzz::whole::Skipped>(text);
  check(skipped.has_value() == !ec, "skipping accepts exactly well-formed documents",
        [&] { return (skipped ? std::string("skipped") : skipped.error()) + " / " + ours(); });
  return 0;
}

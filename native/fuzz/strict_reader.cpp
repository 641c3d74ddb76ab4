// The strict reader with a record of each shape it serves: object and array forms, maps, optional
// and defaulted fields, every integer width, subtrees handed on, nesting to any depth.
//
// Properties: a record read and written back reads again as the same record and writes the same
// members; a read from the text and a read from the parsed value agree, reason included; the reason
// with a position is the reason alone followed by the position; scalars read as the whole-document
// parser reads them.
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "json/strict.hpp"
#include "support/check.hpp"

namespace pravik::fuzz::strict_shapes {

namespace bj = boost::json;

struct Leaf {
  std::int32_t id = 0;
  std::string name;
  std::optional<bool> flag;

  bool operator==(const Leaf&) const = default;
};
constexpr auto json_record(json::tag<Leaf>) {
  return json::record("struct Leaf", json::Form::object_or_array, json::req("id", &Leaf::id),
                      json::def("name", &Leaf::name), json::opt("flag", &Leaf::flag));
}

// Every integer width and a float, all required; as an array only when it holds all of them.
struct Widths {
  std::int8_t i8 = 0;
  std::uint8_t u8 = 0;
  std::int16_t i16 = 0;
  std::uint16_t u16 = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  double f64 = 0;

  bool operator==(const Widths&) const = default;
};
constexpr auto json_record(json::tag<Widths>) {
  using W = Widths;
  return json::record("struct Widths", json::Form::object_or_full_array, json::req("i8", &W::i8),
                      json::req("u8", &W::u8), json::req("i16", &W::i16), json::req("u16", &W::u16),
                      json::req("i32", &W::i32), json::req("u32", &W::u32),
                      json::req("i64", &W::i64), json::req("u64", &W::u64),
                      json::req("f64", &W::f64));
}

struct Tree {
  std::string name;
  std::optional<std::int64_t> size;
  std::vector<Leaf> leaves;
  std::map<std::string, std::optional<std::int16_t>> counts;
  std::unordered_map<std::string, Widths> widths;
  std::optional<std::vector<std::string>> tags;
  bj::value extra;
  std::vector<std::vector<std::uint32_t>> grid;
  std::vector<Tree> children;

  bool operator==(const Tree&) const = default;
};
constexpr auto json_record(json::tag<Tree>) {
  return json::record("struct Tree", json::req("name", &Tree::name), json::opt("size", &Tree::size),
                      json::def("leaves", &Tree::leaves), json::def("counts", &Tree::counts),
                      json::def("widths", &Tree::widths), json::opt("tags", &Tree::tags),
                      json::def("extra", &Tree::extra), json::def("grid", &Tree::grid),
                      json::def("children", &Tree::children));
}

}  // namespace pravik::fuzz::strict_shapes

namespace {

namespace bj = boost::json;
namespace json = pravik::json;
using pravik::fuzz::check;

template <class T>
void read_write_read(std::string_view text, std::string_view type) {
  auto shown = json::parse<T>(text);
  auto omitted = json::parse<T>(text, json::Position::omitted);
  check(shown.has_value() == omitted.has_value(), "the position changes nothing but the text",
        [&] { return type; });
  if (!shown) {
    check(shown.error().starts_with(omitted.error() + " at line "),
          "a reason with its position is the reason followed by the position",
          [&] { return shown.error() + " / " + omitted.error(); });
    check(!omitted.error().empty(), "a failure has a reason", [&] { return type; });
  } else {
    check(*shown == *omitted, "the position changes nothing but the text", [&] { return type; });
    const std::string written = json::to_text(*shown);
    auto again = json::parse<T>(written);
    check(again.has_value(), "a record written reads again",
          [&] { return written + ": " + again.error(); });
    check(*again == *shown, "a record written reads again as the same record",
          [&] { return written; });
    // Members of an unordered map may come out in another order: compared as values.
    check(json::to_value(*again) == json::to_value(*shown), "a record read again writes the same",
          [&] { return written; });
  }

  // The value reader takes what the whole-document parser built; with no key given twice the two
  // see the same members in the same order.
  auto doc = json::parse_strict(text);
  if (!doc) return;
  auto from_value = json::read<T>(*doc);
  check(from_value.has_value() == shown.has_value(), "the text and the value reader agree", [&] {
    return std::string(type) + ": " + (from_value ? shown.error() : from_value.error());
  });
  if (from_value) {
    check(*from_value == *shown, "the text and the value reader read the same record",
          [&] { return type; });
  } else {
    check(from_value.error() == omitted.error(), "the text and the value reader give one reason",
          [&] { return from_value.error() + " / " + omitted.error(); });
  }
}

// The reader takes decimal texts with the standard library and the whole-document parser with
// its own routine; the two may round the last bit differently.
bool near(double a, double b) {
  if (a == b) return true;
  return std::nextafter(a, b) == b || std::nextafter(std::nextafter(a, b), b) == b;
}

void scalars_as_documents(std::string_view text) {
  auto doc = json::parse_strict(text);
  auto text_value = json::parse<std::string>(text);
  auto int_value = json::parse<std::int64_t>(text);
  auto uint_value = json::parse<std::uint64_t>(text);
  auto double_value = json::parse<double>(text);
  auto bool_value = json::parse<bool>(text);
  if (!doc && pravik::fuzz::has_huge_exponent(text)) return;
  if (!doc || doc->is_structured()) {
    check(!text_value && !int_value && !uint_value && !double_value && !bool_value,
          "only a scalar document reads as a scalar");
    return;
  }
  const bj::value& v = *doc;
  const auto shown = [&] { return bj::serialize(v); };
  check(text_value.has_value() == v.is_string(), "a text is read exactly when it is a string",
        shown);
  if (text_value) check(*text_value == v.get_string(), "a text reads as the parser reads it");
  check(bool_value.has_value() == v.is_bool(), "a boolean is read exactly when it is one", shown);
  if (bool_value) check(*bool_value == v.get_bool(), "a boolean reads as the parser reads it");
  // Integers within 64 signed bits are int64 values, larger ones up to 2^64-1 uint64 values.
  check(int_value.has_value() == v.is_int64(), "an i64 is read exactly when it is one", shown);
  if (int_value) check(*int_value == v.get_int64(), "an i64 reads as the parser reads it", shown);
  check(uint_value.has_value() == (v.is_uint64() || (v.is_int64() && v.get_int64() >= 0)),
        "a u64 is read exactly when it is a non-negative integer in range", shown);
  check(double_value.has_value() == v.is_number(), "any number reads as f64", shown);
  if (double_value && v.is_double()) {
    check(near(*double_value, v.get_double()), "an f64 reads as the parser reads it",
          [&] { return shown() + " / " + bj::serialize(bj::value(*double_value)); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  namespace shapes = pravik::fuzz::strict_shapes;
  const std::string_view text = pravik::fuzz::as_text(data, size);
  read_write_read<shapes::Tree>(text, "Tree");
  read_write_read<std::vector<shapes::Leaf>>(text, "vector<Leaf>");
  read_write_read<shapes::Widths>(text, "Widths");
  read_write_read<
      std::optional<std::unordered_map<std::string, std::vector<std::optional<shapes::Leaf>>>>>(
      text, "optional<unordered_map<string, vector<optional<Leaf>>>>");
  read_write_read<bj::value>(text, "value");
  scalars_as_documents(text);
  return 0;
}

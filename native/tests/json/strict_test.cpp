#include "json/strict.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pj = pravik::json;

namespace {

pj::bj::value parse(std::string_view text) {
  auto v = pj::parse_strict(text);
  EXPECT_TRUE(v.has_value()) << v.error();
  return v.has_value() ? *v : pj::bj::value{};
}

template <class T>
std::string reason(std::string_view text) {
  auto r = pj::read<T>(parse(text));
  return r.has_value() ? "ok" : r.error();
}

}  // namespace

TEST(ParseStrict, RefusesDuplicateKeysAtAnyDepth) {
  struct Case {
    std::string_view text;
    std::string_view error;  // empty: accepted
  };
  const Case cases[] = {
      {R"({"a":1,"b":2})", ""},
      {R"({"a":1,"a":2})", "duplicate field `a`"},
      {R"({"x":{"k":1,"k":1}})", "duplicate field `k`"},
      {R"([{"k":1},{"k":2}])", ""},  // equal keys in sibling objects are fine
      {R"({"k":{"k":1}})", ""},      // and in nested ones
      {R"({"a":1} x)", "extra"},
      {R"({"a":)", "incomplete"},
  };
  for (const auto& c : cases) {
    auto v = pj::parse_strict(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(v.has_value()) << c.text << ": " << v.error();
    } else {
      ASSERT_FALSE(v.has_value()) << c.text;
      EXPECT_NE(v.error().find(c.error), std::string::npos) << c.text << ": " << v.error();
    }
  }
}

TEST(ParseStrict, KeepsKeyOrderAndLongKeys) {
  std::string long_key(5000, 'k');
  auto v = parse("{\"z\":1,\"a\":2,\"" + long_key + "\":3}");
  auto& o = v.as_object();
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o.begin()->key(), "z");
  EXPECT_EQ(o.at(long_key).as_int64(), 3);
}

TEST(Read, IntegersTakeOnlyIntegersInRange) {
  struct Case {
    std::string_view text;
    std::string_view i32;
    std::string_view i64;
    std::string_view u16;
  };
  const Case cases[] = {
      {"0", "ok", "ok", "ok"},
      {"-1", "ok", "ok", "invalid value: integer `-1`, expected u16"},
      {"2147483647", "ok", "ok", "invalid value: integer `2147483647`, expected u16"},
      {"2147483648", "invalid value: integer `2147483648`, expected i32", "ok",
       "invalid value: integer `2147483648`, expected u16"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32", "ok",
       "invalid value: integer `-2147483649`, expected u16"},
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i32",
       "invalid value: integer `9223372036854775808`, expected i64",
       "invalid value: integer `9223372036854775808`, expected u16"},
      {"1.0", "invalid type: floating point `1.0`, expected i32",
       "invalid type: floating point `1.0`, expected i64",
       "invalid type: floating point `1.0`, expected u16"},
      {"1e3", "invalid type: floating point `1000.0`, expected i32",
       "invalid type: floating point `1000.0`, expected i64",
       "invalid type: floating point `1000.0`, expected u16"},
      {"\"5\"", "invalid type: string \"5\", expected i32",
       "invalid type: string \"5\", expected i64", "invalid type: string \"5\", expected u16"},
      {"65535", "ok", "ok", "ok"},
      {"65536", "ok", "ok", "invalid value: integer `65536`, expected u16"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reason<std::int32_t>(c.text), c.i32) << c.text;
    EXPECT_EQ(reason<std::int64_t>(c.text), c.i64) << c.text;
    EXPECT_EQ(reason<std::uint16_t>(c.text), c.u16) << c.text;
  }
}

TEST(Read, TypesAndReasonTexts) {
  EXPECT_EQ(reason<bool>("true"), "ok");
  EXPECT_EQ(reason<bool>("\"true\""), "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(reason<bool>("null"), "invalid type: null, expected a boolean");
  EXPECT_EQ(reason<std::string>("12"), "invalid type: integer `12`, expected a string");
  EXPECT_EQ(reason<std::string>("[1]"), "invalid type: a sequence, expected a string");
  EXPECT_EQ(reason<std::string>("{}"), "invalid type: a map, expected a string");
  EXPECT_EQ(reason<std::optional<std::string>>("null"), "ok");
  EXPECT_EQ(reason<std::vector<std::int32_t>>("[1,2,3]"), "ok");
  EXPECT_EQ(reason<std::vector<std::int32_t>>("[1,\"2\"]"),
            "invalid type: string \"2\", expected i32");
  // A hostile text inside a reason stays quoted JSON, not raw markup.
  EXPECT_EQ(reason<bool>(R"("</script>\"")"),
            R"(invalid type: string "</script>\"", expected a boolean)");
}

namespace {

struct Page {
  std::string name;
  std::int32_t primary;
  std::optional<std::int64_t> id;
};

pravik::Result<Page> read_page(const pj::bj::value& v,
                               pj::Fields::Form form = pj::Fields::Form::object_only) {
  auto f = pj::Fields::of(v, "struct Page", form);
  if (!f) return std::move(f).take_error();
  auto name = f->req<std::string>("name");
  if (!name) return std::move(name).take_error();
  auto primary = f->req<std::int32_t>("primary");
  if (!primary) return std::move(primary).take_error();
  auto id = f->opt<std::int64_t>("id");
  if (!id) return std::move(id).take_error();
  return Page{*name, *primary, *id};
}

}  // namespace

TEST(Fields, RecordsInDeclaredOrder) {
  struct Case {
    std::string_view text;
    std::string_view outcome;
  };
  const Case cases[] = {
      {R"({"name":"a","primary":1})", "ok"},
      {R"({"name":"a","primary":1,"id":null})", "ok"},
      {R"({"name":"a","primary":1,"id":7,"extra":[1]})", "ok"},
      {R"({"primary":1})", "missing field `name`"},
      {R"({})", "missing field `name`"},  // the first missing key in declared order
      {R"({"name":"a","Primary":1})", "missing field `primary`"},  // keys are case-sensitive
      {R"({"name":"a","primary":1,"id":"7"})", "invalid type: string \"7\", expected i64"},
      {R"(["a",1])", "invalid type: a sequence, expected struct Page"},
      {R"(5)", "invalid type: integer `5`, expected struct Page"},
  };
  for (const auto& c : cases) {
    auto p = read_page(parse(c.text));
    EXPECT_EQ(p.has_value() ? "ok" : p.error(), c.outcome) << c.text;
  }
}

TEST(Fields, ArrayFormWhereAllowed) {
  auto form = pj::Fields::Form::object_or_array;
  auto p = read_page(parse(R"(["a",2,9])"), form);
  ASSERT_TRUE(p.has_value()) << p.error();
  EXPECT_EQ(p->name, "a");
  EXPECT_EQ(p->primary, 2);
  EXPECT_EQ(p->id, 9);
  auto short_form = read_page(parse(R"(["a",2])"), form);
  ASSERT_TRUE(short_form.has_value());
  EXPECT_FALSE(short_form->id.has_value());
  EXPECT_FALSE(read_page(parse(R"(["a"])"), form).has_value());
}

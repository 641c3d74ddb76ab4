/*
 * Checks JSON reading and writing through tables of texts and exact outcomes, where the reason and
 * the line and column are part of the contract. Two routes lead from text to a typed value: parse
 * goes straight to it, while parse_strict builds a Boost.JSON tree that read then converts.
 * Several tests run both and demand the same reason. Records describe themselves through
 * json_record overloads, whose declared order governs the array form, the choice of missing field
 * to report and the order of written keys. The tests share no state, only small helpers and record
 * types.
 */
#include "json/strict.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pj = pravik::json;
namespace bj = boost::json;

namespace {

// "ok" or the failure text, for tables.
template <class T>
std::string outcome(const pravik::Result<T>& r) {
  // Only success is reported, not the value, so tests that care about the value read the result
  // themselves.
  return r.has_value() ? "ok" : r.error();
}

// Opens depth levels, puts inner in the middle and closes them again: nested(2, "[", "1", "]") is
// [[1]]. inner may itself add a level, as "{}" does, and an unmatched pair of open and close gives
// malformed text.
std::string nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += open;
  s += inner;
  for (std::size_t i = 0; i < depth; ++i) s += close;
  return s;
}

}  // namespace

// ---- whole documents

TEST(ParseStrict, RefusesAKeyGivenTwiceInAnyObject) {
  struct Case {
    std::string text;
    std::string outcome;
  };
  // Forty members, long enough to reach another way of finding duplicates than short objects use.
  // The expected column follows from the lengths: 1 for the brace, 10 members of 7 characters and
  // 30 of 9 make 341, and the closing quote of the repeated "k39" is at 346.
  std::string wide = "{";
  for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  const Case cases[] = {
      {R"({"a":1,"b":2})", "ok"},
      {R"({"a":1,"a":1})", "duplicate field `a` at line 1 column 10"},
      {R"({"x":{"k":1,"k":2}})", "duplicate field `k` at line 1 column 15"},
      {R"([{"k":1},{"k":2,"k":3}])", "duplicate field `k` at line 1 column 19"},
      {R"({"a":"\u0061","\u0061":2})", "duplicate field `a` at line 1 column 22"},  // decoded
      {"{\"a\":1,\n \"a\":2}", "duplicate field `a` at line 2 column 4"},
      {R"([{"k":1},{"k":2}])", "ok"},    // equal keys in sibling objects
      {R"({"k":{"k":{"k":1}}})", "ok"},  // and in nested ones
      {wide + "\"k39\":0}", "duplicate field `k39` at line 1 column 346"},  // past the row search
      {wide + "\"k40\":0}", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(pj::parse_strict(c.text)), c.outcome) << c.text;
}

TEST(ParseKeepingLast, TheLaterOfTwoEqualKeysStaysAndEverythingElseIsAsStrict) {
  struct Case {
    std::string text;
    std::string outcome;  // the value written back, or the failure
  };
  // The later value takes the place of the earlier one instead of moving to the end: a, b, a comes
  // out as a, b with the last value of a. The rule holds at each level, so in the second case the
  // outer k is replaced by an object whose own k is settled the same way.
  const Case cases[] = {
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {R"({"x":{"k":1,"k":{"k":2,"k":3}}})", R"({"x":{"k":{"k":3}}})"},
      {R"([{"k":1,"k":2},{"k":3}])", R"([{"k":2},{"k":3}])"},
      {R"({"a":"\u0061","\u0061":2})", R"({"a":2})"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[1e400]", "number out of range at line 1 column 6"},
  };
  for (const auto& c : cases) {
    auto v = pj::parse_keeping_last(c.text);
    EXPECT_EQ(v ? bj::serialize(*v) : v.error(), c.outcome) << c.text;
  }
}

TEST(ParseStrict, ManyDistinctKeysInOneObjectAreNoDuplicates) {
  std::string text = "{";
  // The keys are the decimal numbers from 0 to 99999, all distinct, so any refusal here would mean
  // two different keys were taken for equal. The size check afterwards shows that none was dropped
  // either.
  for (int i = 0; i < 100'000; ++i) {
    if (i > 0) text += ',';
    text += "\"" + std::to_string(i) + "\":0";
  }
  text += "}";
  auto v = pj::parse_strict(text);
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(v->as_object().size(), 100'000u);
}

TEST(ParseStrict, OneValueNumbersInRangeAndTexts) {
  struct Case {
    std::string text;
    std::string outcome;
  };
  // Positions name the last character read: an overflowing number is reported at its final digit,
  // so the 1e400 starting at column 5 of "[1, 1e400]" gives column 9. At the end of input it is
  // the last character present, hence column 0 for an empty text. Comments and trailing commas are
  // syntax errors.
  const Case cases[] = {
      {" [1, 2] \n", "ok"},
      {"[1, 2] x", "trailing characters at line 1 column 8"},
      {"[1] [2]", "trailing characters at line 1 column 5"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1, 1e400]", "number out of range at line 1 column 9"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"1.5e99999", "number out of range at line 1 column 9"},
      {"[1e-400, 100000000000000000000]", "ok"},  // zero, and a double as Boost.JSON reads it
      {"[\"\xff\"]", "syntax error at line 1 column 3"},
      {"// comment\n1", "syntax error at line 1 column 1"},
      {"[1,]", "syntax error at line 1 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(pj::parse_strict(c.text)), c.outcome) << c.text;
  EXPECT_EQ(outcome(pj::parse_strict("[1, 1e400]", pj::Position::omitted)), "number out of range");
  // Too small is not out of range: 1e-400 rounds to zero and is accepted, unlike 1e400, which has
  // no finite double.
  EXPECT_EQ(pj::parse_strict("[1e-400]")->as_array()[0].as_double(), 0.0);
}

TEST(ParseStrict, DeepButRealDocumentsReadAndHostileOnesAreRefused) {
  // 512 levels read, 513 do not; a hundred thousand are refused without exhausting the stack.
  EXPECT_TRUE(pj::parse_strict(nested(512, "[", "1", "]")));
  // Objects count towards the same limit as arrays.
  EXPECT_TRUE(pj::parse_strict(nested(512, R"({"a":)", "1", "}")));
  // The failure is raised at the bracket that opens level 513, before anything inside it is read.
  EXPECT_EQ(outcome(pj::parse_strict(nested(513, "[", "1", "]"))),
            "recursion limit exceeded at line 1 column 513");
  EXPECT_EQ(outcome(pj::parse_strict(nested(100'000, "[", "", "]"), pj::Position::omitted)),
            "recursion limit exceeded");
  // No bracket is ever closed here. The reason must still be the depth and not the end of the
  // text, because the limit is met long before the input runs out.
  EXPECT_EQ(outcome(pj::parse_strict(std::string(100'000, '['), pj::Position::omitted)),
            "recursion limit exceeded");
}

TEST(ParseStrict, KeepsKeyOrderAndLongKeys) {
  std::string long_key(5000, 'k');
  auto v = pj::parse_strict("{\"z\":1,\"a\":2,\"" + long_key + "\":3}");
  ASSERT_TRUE(v);
  auto& o = v->as_object();
  ASSERT_EQ(o.size(), 3u);
  // The first member is still "z", so the tree keeps the order of the text and does not sort its
  // keys.
  EXPECT_EQ(o.begin()->key(), "z");
  EXPECT_EQ(o.at(long_key).as_int64(), 3);
}

// ---- scalars, from the text and from a value

namespace {

// The text reader's reason (no position) and the value reader's reason must be the same.
template <class T>
std::string both(std::string_view text) {
  // Positions are omitted on this side because a tree no longer knows where its values stood; with
  // them the two reasons could not be equal. A text that does not parse at all yields "not parsed:
  // ..." on the other side and so fails the comparison. Returning one of the two is enough for
  // callers, as a difference has already been reported.
  const std::string from_text = outcome(pj::parse<T>(text, pj::Position::omitted));
  auto v = pj::parse_strict(text);
  const std::string from_value = v ? outcome(pj::read<T>(*v)) : "not parsed: " + v.error();
  EXPECT_EQ(from_text, from_value) << text;
  return from_text;
}

}  // namespace

TEST(Read, IntegersTakeOnlyIntegersInRange) {
  struct Case {
    std::string_view text;
    std::string_view i32;
    std::string_view i64;
    std::string_view u16;
  };
  // The rows sit on both sides of each type's limits. An integer that fits 64 bits but not the
  // target is an "invalid value"; one beyond the unsigned 64-bit range is held as a double and
  // becomes an "invalid type", as 100000000000000000000 does. A fraction or exponent makes a
  // number floating point even when its value is whole, so 1.0 and 1e3 are refused.
  const Case cases[] = {
      {"0", "ok", "ok", "ok"},
      {"-0", "ok", "ok", "ok"},
      {"-1", "ok", "ok", "invalid value: integer `-1`, expected u16"},
      {"2147483647", "ok", "ok", "invalid value: integer `2147483647`, expected u16"},
      {"2147483648", "invalid value: integer `2147483648`, expected i32", "ok",
       "invalid value: integer `2147483648`, expected u16"},
      {"-2147483648", "ok", "ok", "invalid value: integer `-2147483648`, expected u16"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32", "ok",
       "invalid value: integer `-2147483649`, expected u16"},
      {"9223372036854775807", "invalid value: integer `9223372036854775807`, expected i32", "ok",
       "invalid value: integer `9223372036854775807`, expected u16"},
      {"-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected i32", "ok",
       "invalid value: integer `-9223372036854775808`, expected u16"},
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i32",
       "invalid value: integer `9223372036854775808`, expected i64",
       "invalid value: integer `9223372036854775808`, expected u16"},
      {"100000000000000000000", "invalid type: floating point `1e+20`, expected i32",
       "invalid type: floating point `1e+20`, expected i64",
       "invalid type: floating point `1e+20`, expected u16"},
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
    EXPECT_EQ(both<std::int32_t>(c.text), c.i32) << c.text;
    EXPECT_EQ(both<std::int64_t>(c.text), c.i64) << c.text;
    EXPECT_EQ(both<std::uint16_t>(c.text), c.u16) << c.text;
  }
  // "ok" alone would not show a wrapped value, so the two extremes are also compared by value.
  EXPECT_EQ(*pj::parse<std::int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(*pj::parse<std::uint64_t>("18446744073709551615"), UINT64_MAX);
  // One above the largest u64, so it arrives as a double. The reason writes this one out in full
  // with ".0", while 1e20 in the table above appears with an exponent.
  EXPECT_EQ(both<std::uint64_t>("18446744073709551616"),
            "invalid type: floating point `18446744073709551616.0`, expected u64");
  EXPECT_EQ(both<std::int8_t>("-128"), "ok");
  EXPECT_EQ(both<std::int8_t>("128"), "invalid value: integer `128`, expected i8");
  EXPECT_EQ(both<std::uint8_t>("255"), "ok");
  EXPECT_EQ(both<std::uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(both<std::int16_t>("-32769"), "invalid value: integer `-32769`, expected i16");
}

// Each reason has two halves: what was found, with scalars quoted and containers named only by
// kind, and what the target type wanted. Nothing is converted, so "true" is no boolean and "1.5"
// no number.
TEST(Read, TypesAndReasonTexts) {
  EXPECT_EQ(both<bool>("true"), "ok");
  EXPECT_EQ(both<bool>("\"true\""), "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(both<bool>("null"), "invalid type: null, expected a boolean");
  EXPECT_EQ(both<bool>("1"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(both<std::string>("12"), "invalid type: integer `12`, expected a string");
  EXPECT_EQ(both<std::string>("[1]"), "invalid type: a sequence, expected a string");
  EXPECT_EQ(both<std::string>("{}"), "invalid type: a map, expected a string");
  EXPECT_EQ(both<std::string>("false"), "invalid type: boolean `false`, expected a string");
  EXPECT_EQ(both<std::optional<std::string>>("null"), "ok");
  // An optional only adds null to what is accepted. For anything else the reason is that of the
  // inner type and does not mention null.
  EXPECT_EQ(both<std::optional<std::string>>("1"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(both<double>("1.5"), "ok");
  EXPECT_EQ(both<double>("\"1.5\""), "invalid type: string \"1.5\", expected f64");
  EXPECT_EQ(both<std::vector<std::int32_t>>("[1,2,3]"), "ok");
  // The failure of an element is passed on unchanged: the reason speaks of the i32 that was
  // wanted, not of the list around it.
  EXPECT_EQ(both<std::vector<std::int32_t>>("[1,\"2\"]"),
            "invalid type: string \"2\", expected i32");
  EXPECT_EQ(both<std::vector<std::int32_t>>("{}"), "invalid type: a map, expected a sequence");
  using Map = std::map<std::string, int>;
  EXPECT_EQ(both<Map>("[]"), "invalid type: a sequence, expected a map");
  // A hostile text inside a reason stays quoted JSON, not raw markup.
  EXPECT_EQ(both<bool>(R"("</script>\"")"),
            R"(invalid type: string "</script>\"", expected a boolean)");
}

TEST(Read, NumbersFollowTheJsonGrammar) {
  // The record reader's own number scanner agrees with the whole-document parser.
  for (std::string_view text : {"0", "-0.5e-3", "1E+2", "123456789012345678901234567890", "1e-400",
                                "12345678901230564890123", "0e400", "17976931348623158e292"}) {
    auto typed = pj::parse<double>(text);
    auto whole = pj::parse_strict(text);
    // Both must succeed before either is read. The texts include 0e400, which is plain zero
    // despite its exponent, and 17976931348623158e292, which rounds to the largest finite double.
    ASSERT_TRUE(typed && whole) << text;
    EXPECT_EQ(*typed, *pj::read<double>(*whole)) << text;
  }
  // Every reader gives the double nearest to the text, where Boost.JSON alone reads 0e400 as not a
  // number, 17976931348623158e292 as infinite and this one a unit in the last place too high.
  const std::string_view list = "[12345678901230564890123]";
  // The three readers are checked one by one because each builds its tree through a different
  // call, and all must hold the same double.
  EXPECT_EQ(pj::parse_strict(list)->as_array()[0].as_double(), 1.2345678901230564e+22);
  EXPECT_EQ(pj::parse_keeping_last(list)->as_array()[0].as_double(), 1.2345678901230564e+22);
  EXPECT_EQ(pj::parse<std::vector<bj::value>>(list)->at(0).as_double(), 1.2345678901230564e+22);
  for (std::string_view text :
       {"01", "-01", "1.", "-", "1e", "+1", ".5", "1.5e+", "1.e5", "0x10"}) {
    // Each malformed form is refused by the typed reader, the whole-document parser and the reader
    // of a bare value alike, so none of them is laxer about numbers than the others.
    EXPECT_FALSE(pj::parse<double>(text)) << text;
    EXPECT_FALSE(pj::parse_strict(text)) << text;
    EXPECT_FALSE(pj::parse<bj::value>(text)) << text;
  }
}

TEST(Read, StringsDecodeEscapesAndRefuseWhatIsNotText) {
  struct Case {
    std::string text;
    std::string value;  // empty: refused with `reason`
    std::string reason;
  };
  const Case cases[] = {
      {R"("plain")", "plain", ""},
      {R"("caf\u00e9 \"q\" \\ \/ \b\f\n\r\t")", "caf\xc3\xa9 \"q\" \\ / \b\f\n\r\t", ""},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80", ""},
      {"\"\xc3\xa9\"", "\xc3\xa9", ""},
      {R"("\q")", "", "invalid escape at line 1 column 3"},
      {R"("\u12")", "", "invalid escape at line 1 column 6"},
      {R"("\ud83d")", "", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\ude00")", "", "lone trailing surrogate in hex escape at line 1 column 7"},
      {"\"a\x01\"", "",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
       "column 3"},
      {"\"\xc3\"", "", "invalid UTF-8 in string at line 1 column 2"},
      {"\"\xed\xa0\x80\"", "", "invalid UTF-8 in string at line 1 column 2"},  // a surrogate
      {R"("open)", "", "EOF while parsing a string at line 1 column 5"},
  };
  for (const auto& c : cases) {
    auto r = pj::parse<std::string>(c.text);
    // An empty value marks a refusal, so this table cannot hold a text that decodes to the empty
    // string. Should a text meant to be refused be read after all, outcome gives "ok", which
    // matches none of the reasons.
    if (c.value.empty()) {
      EXPECT_EQ(outcome(r), c.reason) << c.text;
    } else {
      ASSERT_TRUE(r) << c.text << ": " << r.error();
      EXPECT_EQ(*r, c.value);
    }
  }
}

// ---- records

namespace {

// The plainest record: two required members and an optional one, read only from an object.
struct Page {
  std::string name;
  std::int32_t primary = 0;
  std::optional<std::int64_t> id;
};
// Declared beside Page so that argument-dependent lookup on tag<Page> can find it. The first
// argument appears word for word in reasons such as "expected struct Page", and the order of the
// fields decides which missing one is named, so changing either changes the expected texts below.
constexpr auto json_record(pj::tag<Page>) {
  return pj::record("struct Page", pj::req("name", &Page::name), pj::req("primary", &Page::primary),
                    pj::opt("id", &Page::id));
}

std::string page(std::string_view text) {
  return outcome(pj::parse<Page>(text));
}

// Used as the nested record. The equality operator lets tests compare a whole value, and its array
// form is left undeclared so that [1,true] must be refused.
struct Gold {
  std::int64_t total = 0;
  bool purchasable = false;
  bool operator==(const Gold&) const = default;
};
constexpr auto json_record(pj::tag<Gold>) {
  return pj::record("struct Gold", pj::req("total", &Gold::total),
                    pj::req("purchasable", &Gold::purchasable));
}

// One member for each sort of field: required, defaulted, optional, nested record, list, map and
// untouched subtree. The initializers count as behaviour here, since a defaulted member whose key
// is absent keeps them.
struct Item {
  std::string name;
  std::string plaintext = "none";
  std::optional<std::int64_t> end;
  Gold gold;
  std::vector<std::string> tags;
  std::map<std::string, std::int32_t> stats;
  bj::value extra;
  bool operator==(const Item&) const = default;
};
// The order doubles as the positions of the array form, from name at index 0 to extra at 6. gold,
// the last required field, is the fourth, which is why an array needs at least 4 elements and may
// have at most 7. Moving or adding a field changes both numbers and the written output.
constexpr auto json_record(pj::tag<Item>) {
  return pj::record("struct Item", pj::Form::object_or_array, pj::req("name", &Item::name),
                    pj::def("plaintext", &Item::plaintext), pj::opt("end", &Item::end),
                    pj::req("gold", &Item::gold), pj::def("tags", &Item::tags),
                    pj::def("stats", &Item::stats), pj::def("extra", &Item::extra));
}

std::string item(std::string_view text) {
  return outcome(pj::parse<Item>(text));
}

}  // namespace

TEST(Record, MembersAreTakenInDocumentOrderAndMissingOnesSettledAtTheEnd) {
  struct Case {
    std::string_view text;
    std::string_view outcome;
  };
  // Members are judged as they come, so {"id":"7","name":5} fails on id although name is declared
  // first. Missing fields are looked for only at the closing brace, whose column is reported: 13
  // for {"primary":1}. Key names are case-sensitive, so "Primary" is an undeclared member and
  // primary stays missing.
  const Case cases[] = {
      {R"({"name":"a","primary":1})", "ok"},
      {R"({"primary":1,"name":"a","id":null})", "ok"},
      // The first bad member in the document fails the read, before any missing key is named.
      {R"({"primary":"x"})", "invalid type: string \"x\", expected i32 at line 1 column 14"},
      {R"({"id":"7","name":5})", "invalid type: string \"7\", expected i64 at line 1 column 9"},
      {R"({"name":5,"id":"7"})", "invalid type: integer `5`, expected a string at line 1 column 9"},
      // The object closes: the first required key missing in declared order is named.
      {R"({"primary":1})", "missing field `name` at line 1 column 13"},
      {R"({})", "missing field `name` at line 1 column 2"},
      {R"({"id":1,"name":"a"})", "missing field `primary` at line 1 column 19"},
      {R"({"name":"a","Primary":1})", "missing field `primary` at line 1 column 24"},
      {R"({"name":"a","primary":1}x)", "trailing characters at line 1 column 25"},
      {R"(["a",1])", "invalid type: a sequence, expected struct Page at line 1 column 1"},
      {R"(5)", "invalid type: integer `5`, expected struct Page at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"name":"a" "primary":1})", "expected `,` or `}` at line 1 column 13"},
      {R"({"name":"a",)", "EOF while parsing an object at line 1 column 12"},
      {R"({"name":"a",})", "trailing comma at line 1 column 13"},
      {R"({name:"a"})", "key must be a string at line 1 column 2"},
      {R"({"name" "a"})", "expected `:` at line 1 column 9"},
      {R"({"name":"a","primary":1e400})", "number out of range at line 1 column 27"},
  };
  for (const auto& c : cases) EXPECT_EQ(page(c.text), c.outcome) << c.text;

  // The keys stand in another order than the fields, so this shows that each value is matched to
  // its member by name.
  auto p = pj::parse<Page>(R"({"id":9,"primary":-3,"name":"b"})");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->name, "b");
  EXPECT_EQ(p->primary, -3);
  EXPECT_EQ(p->id, 9);
}

TEST(Record, PositionsCountLinesAndCharactersAsAPersonReadsThem) {
  struct Case {
    std::string_view text;
    std::string_view outcome;
  };
  const Case cases[] = {
      {"{\n  \"name\": \"x\",\n  \"primary\": 1.5\n}",
       "invalid type: floating point `1.5`, expected i32 at line 3 column 16"},
      // é is one character, a tab one column.
      {"{\"name\":\"\xc3\xa9\",\t\"primary\":true}",
       "invalid type: boolean `true`, expected i32 at line 1 column 27"},
      {"{\r\n\"name\":\"a\"\r\n}", "missing field `primary` at line 3 column 1"},
      {"{\"primary\":1,\n\"name\":\"a\",\n\"name\":\"a\"}",
       "duplicate field `name` at line 3 column 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(page(c.text), c.outcome) << c.text;
  EXPECT_EQ(outcome(pj::parse<Page>(R"({"primary":"x"})", pj::Position::omitted)),
            "invalid type: string \"x\", expected i32");
}

TEST(Record, DuplicatesAreRefusedWhereAValueWouldLoseOne) {
  struct Case {
    std::string_view text;
    std::string_view outcome;
  };
  // Three rules meet here. A declared key may come once, even if both values are equal; undeclared
  // members are passed over without a check for repeats; and a member kept as a Boost.JSON value
  // follows the strict tree rules. The same {"k":1,"k":2} is therefore accepted under "skip" and
  // refused under "extra".
  const Case cases[] = {
      // The record's own keys, even with equal values; and inside a nested record.
      {R"({"name":"a","name":"a","gold":{"total":1,"purchasable":true}})",
       "duplicate field `name` at line 1 column 18"},
      {R"({"name":"a","gold":{"total":1,"total":1,"purchasable":true}})",
       "duplicate field `total` at line 1 column 37"},
      // Undeclared members are skipped whatever they hold, repeats included.
      {R"({"x":1,"x":2,"name":"a","gold":{"total":1,"purchasable":true,"y":0,"y":0}})", "ok"},
      {R"({"name":"a","skip":{"k":1,"k":2},"gold":{"total":1,"purchasable":true}})", "ok"},
      // A subtree handed on as a value keeps every key, so it cannot hold one twice.
      {R"({"name":"a","gold":{"total":1,"purchasable":true},"extra":{"k":1,"k":2}})",
       "duplicate field `k` at line 1 column 68"},
  };
  for (const auto& c : cases) EXPECT_EQ(item(c.text), c.outcome) << c.text;
}

TEST(Record, MapsKeepTheLaterOfTwoEqualKeys) {
  auto m = pj::parse<std::map<std::string, std::int32_t>>(R"({"1001":1,"7":2,"1001":3})");
  ASSERT_TRUE(m) << m.error();
  // Maps differ from records here: the repeated "1001" is no error, and 3 replaces 1.
  EXPECT_EQ(*m, (std::map<std::string, std::int32_t>{{"1001", 3}, {"7", 2}}));

  auto items =
      pj::parse<std::unordered_map<std::string, Gold>>(R"({"a":{"total":1,"purchasable":false},)"
                                                       R"("a":{"total":2,"purchasable":true}})");
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ(items->at("a"), (Gold{2, true}));
  // The earlier value is read all the same: a bad one fails the read.
  EXPECT_EQ(outcome(pj::parse<std::map<std::string, Gold>>(R"({"a":{"total":1},"a":{"total":2,)"
                                                           R"("purchasable":true}})")),
            "missing field `purchasable` at line 1 column 16");
}

TEST(Record, UndeclaredMembersMayHoldAnythingWellFormed) {
  const std::string gold = R"("gold":{"total":1,"purchasable":true})";
  struct Case {
    std::string skipped;
    std::string outcome;
  };
  // The skipped value starts at column 20, after {"name":"a","skip": and its 19 characters. The
  // record itself is one level, so 511 brackets still fit within the limit of 512 and the next
  // one, at column 531, is refused: skipping obeys the same depth limit as reading.
  const Case cases[] = {
      {"null", "ok"},
      {R"({"a":[1,{"b":[]}],"c":{}})", "ok"},
      {R"([[],[[]],"\u00e9\"]",-1.5e3,true,false,null])", "ok"},
      {nested(400, "[", "{}", "]"), "ok"},
      // Malformed JSON there still fails the read.
      {"[1,}", "expected value at line 1 column 23"},
      {"[1,]", "trailing comma at line 1 column 23"},
      {"tru", "expected value at line 1 column 23"},
      {R"("\q")", "invalid escape at line 1 column 22"},
      {R"({"a" 1})", "expected `:` at line 1 column 25"},
      {nested(100'000, "[", "", "]"), "recursion limit exceeded at line 1 column 531"},
  };
  for (const auto& c : cases) {
    const std::string text = R"({"name":"a","skip":)" + c.skipped + "," + gold + "}";
    EXPECT_EQ(item(text), c.outcome) << c.skipped.substr(0, 40);
  }
}

TEST(Record, NumbersBeyondTheDoubleRangeFailOnlyWhereTheirValueIsTaken) {
  const std::string gold = R"("gold":{"total":1,"purchasable":true})";
  struct Case {
    std::string members;
    std::string outcome;
  };
  // The grammar check stops at the first character that cannot continue a number. For 1e that is
  // the comma at column 22, where an exponent digit was due. In 01 the zero is already a complete
  // number, so the complaint at the 1 is about a missing comma or brace instead.
  const Case cases[] = {
      // Skipped members: only the grammar is checked.
      {R"("skip":1e400)", "ok"},
      {R"("skip":-1E+400)", "ok"},
      {R"("skip":[1.5e99999,{"n":-2e308}])", "ok"},
      {R"("skip":123456789012345678901234567890e300)", "ok"},
      {R"("skip":1e400,"end":5)", "ok"},
      {R"("skip":1e,"end":5)", "invalid number at line 1 column 22"},
      {R"("skip":1.})", "invalid number at line 1 column 22"},
      {R"("skip":-)", "invalid number at line 1 column 21"},
      {R"("skip":01)", "expected `,` or `}` at line 1 column 21"},
      {R"("skip":+1)", "expected value at line 1 column 20"},
      // Declared members take the value, and refuse one beyond the range as before.
      {R"("end":1e400)", "number out of range at line 1 column 23"},
      {R"("skip":1e400,"end":-1e400)", "number out of range at line 1 column 37"},
      {R"("stats":{"ad":1e400})", "number out of range at line 1 column 31"},
      {R"("tags":[1e400])", "number out of range at line 1 column 25"},
      {R"("extra":[1e400])", "number out of range at line 1 column 26"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(item(R"({"name":"a",)" + c.members + "," + gold + "}"), c.outcome) << c.members;
  }
  // Values past the array form's fields are skipped too; there are too many of them all the same.
  EXPECT_EQ(item(R"(["n","p",7,{"total":1,"purchasable":true},[],{},null,1e400])"),
            "invalid length 8, expected struct Item with at most 7 elements at line 1 column 59");
}

TEST(Record, DefaultsOptionalsNestingListsMapsAndSubtrees) {
  auto full = pj::parse<Item>(
      R"({"extra":{"k":[1,{"z":null}]},"stats":{"ad":5,"ap":-1},"tags":["x","y"],)"
      R"("gold":{"purchasable":true,"total":300},"end":null,"plaintext":"p","name":"n"})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->name, "n");
  EXPECT_EQ(full->plaintext, "p");
  EXPECT_FALSE(full->end.has_value());
  EXPECT_EQ(full->gold, (Gold{300, true}));
  EXPECT_EQ(full->tags, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(full->stats, (std::map<std::string, std::int32_t>{{"ad", 5}, {"ap", -1}}));
  // The subtree must equal what the whole-document parser makes of the same text, including the
  // null nested inside it.
  EXPECT_EQ(full->extra, *pj::parse_strict(R"({"k":[1,{"z":null}]})"));

  // Only the two required members are given, so each of the other fields shows what an absent key
  // leaves behind.
  auto least = pj::parse<Item>(R"({"name":"n","gold":{"total":1,"purchasable":false}})");
  ASSERT_TRUE(least) << least.error();
  EXPECT_EQ(least->plaintext, "none");  // the struct's own default
  EXPECT_TRUE(least->tags.empty());
  EXPECT_TRUE(least->extra.is_null());

  struct Case {
    std::string_view text;
    std::string_view outcome;
  };
  // A default stands in for an absent key, not for null: "plaintext":null is refused, whereas the
  // optional end takes null. Failures inside a nested value are reported where they occur, so an
  // empty gold is faulted at its own closing brace, column 21. A container of the wrong kind is
  // reported at its opening bracket.
  const Case cases[] = {
      {R"({"name":"n","plaintext":null,"gold":{"total":1,"purchasable":false}})",
       "invalid type: null, expected a string at line 1 column 28"},
      {R"({"name":"n","end":5,"gold":{"total":1,"purchasable":false}})", "ok"},
      {R"({"name":"n","end":5.5,"gold":{"total":1,"purchasable":false}})",
       "invalid type: floating point `5.5`, expected i64 at line 1 column 21"},
      {R"({"name":"n"})", "missing field `gold` at line 1 column 12"},
      {R"({"name":"n","gold":{}})", "missing field `total` at line 1 column 21"},
      {R"({"name":"n","gold":null})",
       "invalid type: null, expected struct Gold at line 1 column 23"},
      {R"({"name":"n","gold":[1,true]})",
       "invalid type: a sequence, expected struct Gold at line 1 column 20"},
      {R"({"name":"n","tags":["a",1],"gold":{"total":1,"purchasable":false}})",
       "invalid type: integer `1`, expected a string at line 1 column 25"},
      {R"({"name":"n","stats":{"ad":"5"},"gold":{"total":1,"purchasable":false}})",
       "invalid type: string \"5\", expected i32 at line 1 column 29"},
  };
  for (const auto& c : cases) EXPECT_EQ(item(c.text), c.outcome) << c.text;
}

TEST(Record, ArrayFormTakesValuesInDeclaredOrderAndNoMoreThanTheFields) {
  const std::string gold = R"({"total":1,"purchasable":true})";
  struct Case {
    std::string text;
    std::string outcome;
  };
  // The lower bound is reached with gold, after which defaulted fields may be left off. null still
  // holds the place of the optional end. An array that is too long is read to its closing bracket
  // before it is refused, so the reason gives its full length, 9, and not the position of the
  // first element too many.
  const Case cases[] = {
      {"[\"n\",\"p\",7," + gold + R"(,["t"],{"ad":1},[0]])", "ok"},
      {"[\"n\",\"p\",null," + gold + "]", "ok"},  // trailing defaulted fields left off
      {"[\"n\",\"p\",7]",
       "invalid length 3, expected struct Item with at least 4 elements at line 1 "
       "column 11"},
      {"[]", "invalid length 0, expected struct Item with at least 4 elements at line 1 column 2"},
      {"[\"n\",\"p\",7," + gold + R"(,[],{},null,"one more",2])",
       "invalid length 9, expected struct Item with at most 7 elements at line 1 column 66"},
      {"[\"n\",7]", "invalid type: integer `7`, expected a string at line 1 column 6"},
      {"[\"n\",\"p\",7," + gold + ",[],{},null,]", "trailing comma at line 1 column 54"},
  };
  for (const auto& c : cases) EXPECT_EQ(item(c.text), c.outcome) << c.text;

  auto a = pj::parse<Item>("[\"n\",\"p\",7," + gold + R"(,["t"],{"ad":1},[0]])");
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->name, "n");
  EXPECT_EQ(a->end, 7);
  EXPECT_EQ(a->gold, (Gold{1, true}));
  EXPECT_EQ(a->tags, std::vector<std::string>{"t"});
  EXPECT_EQ(a->extra, bj::value(bj::array{0}));
  // A record that takes only objects names itself for an array.
  EXPECT_EQ(outcome(pj::parse<Gold>("[1,true]")),
            "invalid type: a sequence, expected struct Gold at line 1 column 1");
}

namespace {

// Both members are required, and the array form below allows no shorter list.
struct Pair {
  std::string first;
  std::string second;
};
// With object_or_full_array the element count must equal the field count, in contrast to the range
// Item accepts.
constexpr auto json_record(pj::tag<Pair>) {
  return pj::record("struct Pair", pj::Form::object_or_full_array, pj::req("first", &Pair::first),
                    pj::req("second", &Pair::second));
}

}  // namespace

TEST(Record, FullArrayFormTakesExactlyEveryField) {
  struct Case {
    std::string text;
    std::string outcome;
  };
  // Too few elements name the struct and its exact size, while too many get a different text that
  // does not mention the struct. The length is again the full count: 4 for ["a","b","c",{}]. The
  // object form stays open and takes its keys in either order.
  const Case cases[] = {
      {R"(["a","b"])", "ok"},
      {R"({"second":"b","first":"a"})", "ok"},
      {R"(["a"])", "invalid length 1, expected struct Pair with 2 elements at line 1 column 5"},
      {"[]", "invalid length 0, expected struct Pair with 2 elements at line 1 column 2"},
      {R"(["a","b","c",{}])",
       "invalid length 4, expected fewer elements in array at line 1 column 16"},
      {R"(["a",null])", "invalid type: null, expected a string at line 1 column 9"},
      {"5", "invalid type: integer `5`, expected struct Pair at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(pj::parse<Pair>(c.text)), c.outcome) << c.text;
}

TEST(Record, FromAValueTheReasonsAreTheSameWithoutAPosition) {
  // One text for each way the read can end: a member of the wrong type, a missing field and
  // success.
  const std::string texts[] = {
      R"({"primary":"x"})",
      R"({"primary":1})",
      R"({"name":"a","primary":1,"id":2})",
  };
  for (const auto& text : texts) {
    auto v = pj::parse_strict(text, pj::Position::omitted);
    const std::string from_value = v ? outcome(pj::read<Page>(*v)) : v.error();
    EXPECT_EQ(from_value, outcome(pj::parse<Page>(text, pj::Position::omitted))) << text;
  }
}

TEST(Record, DeepNestingInsideARecordIsRefusedWithoutExhaustingTheStack) {
  const std::string deep = nested(100'000, "[", "", "]");
  // gold is missing as well, but the depth failure comes first because missing fields are settled
  // only when the object closes.
  EXPECT_EQ(outcome(pj::parse<Item>(R"({"name":"a","extra":)" + deep + "}", pj::Position::omitted)),
            "recursion limit exceeded");
  EXPECT_EQ(outcome(pj::parse<std::vector<bj::value>>(deep, pj::Position::omitted)),
            "recursion limit exceeded");
  // Within the limit a subtree reads whole: the record is one level, the subtree the rest.
  EXPECT_TRUE(pj::parse<Item>(R"({"name":"a","gold":{"total":1,"purchasable":true},"extra":)" +
                              nested(511, "[", "", "]") + "}"));
  // One level for the record and 512 for the subtree make 513, one more than the limit allows.
  EXPECT_FALSE(pj::parse<Item>(R"({"name":"a","gold":{"total":1,"purchasable":true},"extra":)" +
                               nested(512, "[", "", "]") + "}"));
}

// ---- writing

TEST(Write, RecordsAreCompactWithKeysInDeclaredOrder) {
  Item i;
  i.name = "n";
  i.gold = Gold{-5, true};
  i.tags = {"a"};
  // Inserted as b, a but written as a, b: std::map sorts its keys, so only the order of the
  // record's own fields comes from the declaration.
  i.stats = {{"b", 2}, {"a", 1}};
  i.extra = bj::array{1, nullptr};
  // An empty optional is written as null and not left out, and defaulted fields are written even
  // when they still hold their default.
  EXPECT_EQ(pj::to_text(i),
            R"({"name":"n","plaintext":"none","end":null,"gold":{"total":-5,"purchasable":true},)"
            R"("tags":["a"],"stats":{"a":1,"b":2},"extra":[1,null]})");
  // Too large for 32 bits, so the round trip also shows that end keeps its full width.
  i.end = 1700000000000;
  auto back = pj::parse<Item>(pj::to_text(i));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, i);
  EXPECT_EQ(pj::to_value(Gold{3, false}), *pj::parse_strict(R"({"total":3,"purchasable":false})"));
}

TEST(Write, TextsEscapeOnlyWhatJsonRequiresWithLowerCaseHex) {
  struct Case {
    std::string text;
    std::string written;
  };
  // The row of control characters passes its length, 5, because a string built from the bare
  // literal would stop at the leading zero byte. The slash, 0x7f and the line separator U+2028
  // stay as they are, since JSON allows them unescaped in a string.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"\"\\", R"("\"\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x0b\x1a\x1f", 5), R"("\u0000\u0001\u000b\u001a\u001f")"},
      {"/ \x7f", "\"/ \x7f\""},
      {"caf\xc3\xa9 \xe2\x80\xa8 </script>", "\"caf\xc3\xa9 \xe2\x80\xa8 </script>\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pj::to_text(c.text), c.written);
    // Reading the written form back must give the original bytes, so writer and reader agree on
    // each escape used.
    EXPECT_EQ(*pj::parse<std::string>(c.written), c.text);
  }
}

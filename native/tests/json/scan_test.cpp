// The strict scan against the strict tree parser: the same texts accepted, the same refusals with
// the same reasons, and the values handed out in document order exactly as the tree holds them;
// declined values are left out and still checked.
#include "json/scan.hpp"

#include <gtest/gtest.h>

#include <boost/json/value.hpp>

#include <string>
#include <vector>

#include "json/scan_impl.hpp"
#include "json/strict.hpp"

namespace pravik::json {
namespace {

// Every value as one line, the way both sides write it.
struct Trace {
  bool decline_arrays = false;  // begin_array answers false
  std::vector<std::string> lines;

  bool begin_object() {
    lines.emplace_back("{");
    return true;
  }
  void end_object() { lines.emplace_back("}"); }
  // The bracket is recorded before the answer is given, so a declined array still leaves a "[" in
  // the lines. walk expects no "]" after it, which holds the scanner to making no end_array call
  // for an array it was told to leave out.
  bool begin_array() {
    lines.emplace_back("[");
    return !decline_arrays;
  }
  void end_array() { lines.emplace_back("]"); }
  // The key's own line stays whatever the answer; false declines only the value behind it.
  bool key(std::string_view k) {
    lines.push_back("key " + std::string(k));
    return !k.starts_with("skip");
  }
  void string(std::string_view text) { lines.push_back("text " + std::string(text)); }
  void integer(std::int64_t i) { lines.push_back("integer " + std::to_string(i)); }
  void other_number() { lines.emplace_back("number"); }
  void boolean(bool b) { lines.emplace_back(b ? "true" : "false"); }
  void null() { lines.emplace_back("null"); }
};

// The lines a scan gives for a tree, with the same declines.
void walk(const bj::value& v, bool decline_arrays, std::vector<std::string>& out) {
  switch (v.kind()) {
    case bj::kind::object:
      out.emplace_back("{");
      for (const auto& m : v.get_object()) {
        out.push_back("key " + std::string(m.key()));
        if (!m.key().starts_with("skip")) walk(m.value(), decline_arrays, out);
      }
      out.emplace_back("}");
      return;
    case bj::kind::array:
      out.emplace_back("[");
      if (decline_arrays) return;
      for (const auto& e : v.get_array()) walk(e, decline_arrays, out);
      out.emplace_back("]");
      return;
    case bj::kind::string:
      out.push_back("text " + std::string(v.get_string()));
      return;
    case bj::kind::int64:
      out.push_back("integer " + std::to_string(v.get_int64()));
      return;
    // Boost.JSON's parser keeps an integer as int64 while it fits and as uint64 only above that.
    // So 9223372036854775807 gives an integer line, while 9223372036854775808 gives the same bare
    // "number" as 2.5.
    case bj::kind::uint64:
    case bj::kind::double_:
      out.emplace_back("number");
      return;
    case bj::kind::bool_:
      out.emplace_back(v.get_bool() ? "true" : "false");
      return;
    case bj::kind::null:
      out.emplace_back("null");
      return;
  }
}

// Each generated member ends in a comma, so last must be one complete member: object_of(2,
// "\"a\":1") gives {"key0":0,"key1":1,"a":1}. Passing a generated key as last makes a duplicate at
// the far end of the object.
std::string object_of(int keys, const std::string& last) {
  std::string text = "{";
  for (int i = 0; i < keys; ++i)
    text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return text + last + "}";
}

// The innermost empty pair counts as a level too: nested(2) is [[]], two levels deep.
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(Scan, AcceptsAndRefusesExactlyAsTheTreeParser) {
  const std::string texts[] = {
      // accepted
      "{}",
      " [ ] ",
      R"("a text alone")",
      R"({"a":{"a":1},"b":[1,2.5,-0,1e2,1e-400,18446744073709552000,9223372036854775807,)"
      R"(-9223372036854775808,9223372036854775808]})",
      R"({"k\u00e9y":"va\"lue","\u0061":true,"b":null,"c":false,"d":"caf\u00e9 ü"})",
      R"({"spell1Id":4,"spell2Id":14,"championId":1,"championPickIntent":2})",
      R"([{"a":1,"b":2},{"a":1,"b":2},{"b":{"a":[{"a":1}]}}])",
      object_of(70, R"("other":1)"),
      nested(512),
      // refused
      R"({"a":1,"a":2})",
      R"({"x":{"a":1,"b":{},"a":2}})",
      R"([{"a":1},{"b":2,"b":3}])",
      R"({"a":1,"\u0061":2})",
      R"({"ab":1,"a\u0062":2})",
      object_of(70, R"("key3":1)"),
      object_of(10, R"("key9":1)"),
      "[1e400]",
      R"({"a":-1e400})",
      R"({"a":1} x)",
      "{\"a\":1}{",
      "[1,]",
      R"({"a"})",
      "[01]",
      "nul",
      "",
      "\"\xff\"",
      "{\"\xc3\":1}",
      nested(513),
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    for (const Position position : {Position::shown, Position::omitted}) {
      const auto tree = parse_strict(text, position);
      Scanner scanner;
      Trace trace;
      const auto scanned = scanner.scan(text, trace, position);
      // Fatal on purpose: once both sides agree, testing tree alone is enough to know which side
      // of both results may be read below.
      ASSERT_EQ(scanned.has_value(), tree.has_value());
      if (!tree) {
        EXPECT_EQ(scanned.error(), tree.error());
        // The lines of a refused text are not compared, since there is no tree to walk for the
        // expected ones.
        continue;
      }
      std::vector<std::string> want;
      walk(*tree, false, want);
      EXPECT_EQ(trace.lines, want);
    }
  }
}

TEST(Scan, DeclinedValuesAreLeftOutButStillChecked) {
  struct Case {
    const char* text;
    bool decline_arrays;
  };
  // The first two are accepted and compared line by line. The second expects {, key keep, [, key
  // after, {, key b, [, }, }, so neither array shows its content. The other four hide a duplicate,
  // an overflowing number or an open string inside a declined value and must fail with the tree
  // parser's reason.
  const Case cases[] = {
      {R"({"skip":{"x":[1,{"y":2}]},"keep":{"skip2":3,"z":[4]}})", false},
      {R"({"keep":[1,[2,{"a":3}]],"after":{"b":[5]}})", true},
      {R"({"skip":{"a":1,"a":2}})", false},
      {R"({"skip":[1e400]})", false},
      {R"({"keep":[{"a":1,"a":1}]})", true},
      {R"({"skip":"unterminated})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto tree = parse_strict(c.text);
    Scanner scanner;
    Trace trace;
    trace.decline_arrays = c.decline_arrays;
    const auto scanned = scanner.scan(c.text, trace);
    ASSERT_EQ(scanned.has_value(), tree.has_value());
    if (!tree) {
      EXPECT_EQ(scanned.error(), tree.error());
      continue;
    }
    std::vector<std::string> want;
    walk(*tree, c.decline_arrays, want);
    EXPECT_EQ(trace.lines, want);
  }
}

// One scanner for document after document, as the event socket's reader keeps it: what a refused
// or a large document left behind changes nothing for the next one.
TEST(Scan, AScannerReusedReadsEachDocumentAsAFreshOne) {
  // Refused and accepted documents alternate and share keys. If "a" were remembered from the
  // refused second text, the third would fail as a duplicate.
  const std::string texts[] = {
      object_of(200, R"("\u0061":1)"), R"({"a":1,"a":2})", R"({"a":{"b":1}})",
      R"({"a\u0062":1,"ab":2})",       R"({"a":1})",       object_of(200, R"("key199":1)"),
  };
  Scanner reused;
  // The second pass puts the first text right after the last one, which was refused with 200 keys
  // recorded. The first text repeats those keys and must still be accepted.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& text : texts) {
      SCOPED_TRACE(text.substr(0, 60));
      Scanner fresh;
      Trace a, b;
      const auto ra = reused.scan(text, a);
      const auto rb = fresh.scan(text, b);
      ASSERT_EQ(ra.has_value(), rb.has_value());
      if (!ra) {
        EXPECT_EQ(ra.error(), rb.error());
      }
      // Compared for refused texts as well: both sides are scanners here, so even the values
      // handed out before the failure must match.
      EXPECT_EQ(a.lines, b.lines);
    }
  }
}

}  // namespace
}  // namespace pravik::json

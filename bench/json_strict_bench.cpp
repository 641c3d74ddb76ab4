// The strict whole-document parse against Boost.JSON's own parser on the same texts, interleaved
// in one run: a champion-select session document as the League Client sends it every second, and
// a large static-data document (an item list of a thousand entries). The medians and their ratio
// are printed; so is a typed record read of the item list, for scale.
// Usage: json_strict_bench <champ-select fixture .json>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "json/strict.hpp"

namespace {

namespace bj = boost::json;
namespace pj = pravik::json;
using Clock = std::chrono::steady_clock;

// The part of an item's "gold" object that the typed read keeps; the json_record overload below
// ties each key to its member.
struct Gold {
  std::int64_t total = 0;
  std::int64_t base = 0;
  std::int64_t sell = 0;
  bool purchasable = false;
};
constexpr auto json_record(pj::tag<Gold>) {
  return pj::record("struct Gold", pj::req("total", &Gold::total), pj::req("base", &Gold::base),
                    pj::req("sell", &Gold::sell), pj::req("purchasable", &Gold::purchasable));
}
struct Entry {
  std::string name;
  std::string description;
  std::string plaintext;
  Gold gold;
};
// Names only some of the keys that item_document writes: "colloq", "into", "image", "tags",
// "maps", "stats" and "depth" have no member. The typed read in main aborts on failure, so it
// relies on such keys being let through.
constexpr auto json_record(pj::tag<Entry>) {
  return pj::record("struct Entry", pj::req("name", &Entry::name),
                    pj::req("description", &Entry::description),
                    pj::def("plaintext", &Entry::plaintext), pj::req("gold", &Entry::gold));
}
// Entries keyed by item id as text, such as "1000"; the document's "type" and "version" are left
// out.
struct Items {
  std::unordered_map<std::string, Entry> data;
};
constexpr auto json_record(pj::tag<Items>) {
  return pj::record("struct Items", pj::req("data", &Items::data));
}

// A file that cannot be opened gives an empty string, which main then rejects because it is not
// valid JSON.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Shaped like the static-data item document: entries with texts, tags, stats and nested records.
std::string item_document(int count) {
  bj::object data;
  for (int i = 0; i < count; ++i) {
    // Ids count up from 1000, so a count of 1000 gives "1000" to "1999" with no duplicates, and
    // data holds exactly count entries. The quotes in the description are escaped when serialized,
    // so the parsers have escapes to undo as well as plain text.
    data[std::to_string(1000 + i)] = bj::object{
        {"name", "Item " + std::to_string(i)},
        {"description",
         "<mainText><stats>+" + std::to_string(i) +
             " Attack Damage</stats><br><passive>Edge</passive> \"quoted\"</mainText>"},
        {"colloq", ";blade"},
        {"plaintext", "A sharp thing"},
        {"into", bj::array{"3031", "3072"}},
        {"image", bj::object{{"full", std::to_string(i) + ".png"}, {"x", 48}, {"y", 0}, {"w", 48}}},
        {"gold", bj::object{{"base", 350}, {"purchasable", true}, {"total", 1300}, {"sell", 910}}},
        {"tags", bj::array{"Damage", "CriticalStrike"}},
        {"maps", bj::object{{"11", true}, {"12", true}, {"21", false}, {"22", false}}},
        {"stats", bj::object{{"FlatPhysicalDamageMod", 25.5}, {"PercentAttackSpeedMod", 0.15}}},
        {"depth", 3}};
  }
  return bj::serialize(bj::object{{"type", "item"}, {"version", "14.23.1"}, {"data", data}});
}

// Sorts its own copy and needs at least one value. For an even count it takes the upper middle: 60
// runs give index 30.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Whatever f creates and drops is timed too, so the parse figures include freeing the parsed
// document.
template <class F>
double time_us(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void compare(const char* what, const std::string& text, int iterations) {
  std::vector<double> strict_us, boost_us, record_us;
  // Counts successful parses from both parsers. Using the results, and testing the sum at the end,
  // keeps the compiler from dropping the work being timed.
  std::size_t sink = 0;
  for (int i = 0; i < iterations; ++i) {
    // bj::parse throws on malformed text, while parse_strict returns a result to be tested. Both
    // run once per iteration, so a slow spell of the machine falls on both.
    boost_us.push_back(time_us([&] { sink += bj::parse(text).is_object(); }));
    strict_us.push_back(time_us([&] { sink += pj::parse_strict(text).has_value(); }));
  }
  const double s = median(strict_us);
  const double b = median(boost_us);
  std::printf("%s (%zu bytes, %d runs each)\n", what, text.size(), iterations);
  std::printf("  parse_strict median: %.1f us\n  boost::json::parse median: %.1f us\n", s, b);
  std::printf("  ratio strict/boost: %.2f\n", s / b);
  if (sink == 0) std::printf("  (nothing parsed)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: json_strict_bench <champ-select fixture .json>\n";
    return 2;
  }
  auto fixture = pj::parse_strict(read_file(argv[1]));
  // The order matters: the result is tested before it is dereferenced, and the value is known to
  // be an object before as_object looks for "session".
  if (!fixture || !fixture->is_object() || !fixture->as_object().contains("session")) {
    std::cerr << "unreadable fixture " << argv[1] << "\n";
    return 1;
  }
  // The session is serialized again, so whitespace in the fixture file affects neither the timing
  // nor the printed size. This text gets 2000 runs, the generated item document 60.
  compare("champion-select session document", bj::serialize(fixture->at("session")), 2000);
  const std::string items = item_document(1000);
  compare("item document", items, 60);

  std::vector<double> record_us;
  for (int i = 0; i < 60; ++i) {
    record_us.push_back(time_us([&] {
      auto r = pj::parse<Items>(items);
      // The size must match the count given to item_document above; change both together. The
      // records are freed inside the timed call, as the documents in compare are.
      if (!r || r->data.size() != 1000) std::abort();
    }));
  }
  std::printf("  typed read of the item document (json::parse<Items>) median: %.1f us\n",
              median(record_us));
  return 0;
}

// The player lookup records: every body the proxy and the League Client's summoner queries send,
// read as each record of commands/riot.
//
// Properties: a record read is written with exactly its declared keys in their order (a
// participant's thirty-one, defaults filled in, an absent game end as null) as one compact
// document without a key twice, which reads again as the same record.
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <string>
#include <vector>

#include "commands/riot/records.hpp"
#include "json/strict.hpp"
#include "support/check.hpp"

namespace {

namespace bj = boost::json;
namespace json = pravik::json;
namespace riot = pravik::riot;
using pravik::fuzz::check;

// The keys a record declares, in order, from its own declaration.
template <class T>
std::vector<std::string_view> declared_keys() {
  // The unqualified call finds json_record through the tag's type argument. Unpacking the fields
  // tuple keeps declaration order, which check_keys relies on.
  const auto spec = json_record(json::tag<T>{});
  return std::apply([](const auto&... f) { return std::vector<std::string_view>{f.key...}; },
                    spec.fields);
}

// Looks at one level only: a nested record needs its own call, as check_match makes for each level
// of a match.
template <class T>
void check_keys(const bj::value& written, std::string_view record) {
  const auto* o = written.if_object();
  // The lines below dereference o, so they depend on a failed check not returning.
  check(o != nullptr, "a record is written as an object", [&] { return record; });
  const auto keys = declared_keys<T>();
  // Comparing the sizes first keeps keys[i++] within range in the loop.
  check(o->size() == keys.size(), "a record is written with every declared key and no other",
        [&] { return std::string(record) + ": " + bj::serialize(written); });
  std::size_t i = 0;
  // A Boost.JSON object iterates in insertion order, so a parsed document gives its members in the
  // order of the text.
  for (const auto& member : *o) {
    check(member.key() == keys[i++], "a record's keys are written in their order",
          [&] { return std::string(record) + ": " + std::string(member.key()); });
  }
}

// Works from the outside in: the keys of each level are checked before at() looks them up, so a
// missing key is reported by name and not as an exception from at().
void check_match(const bj::value& written) {
  check_keys<riot::MatchDto>(written, "MatchDto");
  check_keys<riot::MatchMetadata>(written.at("metadata"), "MatchMetadata");
  const auto& info = written.at("info");
  check_keys<riot::MatchInfo>(info, "MatchInfo");
  const auto& end = info.at("gameEndTimestamp");
  check(end.is_null() || end.is_int64(), "the game end is an integer or null");
  for (const auto& participant : info.at("participants").as_array()) {
    check_keys<riot::MatchParticipant>(participant, "MatchParticipant");
    const auto& perks = participant.at("perks");
    check_keys<riot::Perks>(perks, "Perks");
    for (const auto& style : perks.at("styles").as_array()) {
      check_keys<riot::PerkStyle>(style, "PerkStyle");
      for (const auto& selection : style.at("selections").as_array()) {
        check_keys<riot::PerkSelection>(selection, "PerkSelection");
      }
    }
  }
}

// Returns the parsed form of the written text, not of the input, so callers check what the writer
// produced. A refused body gives nullopt and is no failure, provided it has a reason.
template <class T>
std::optional<bj::value> read_write_read(std::string_view text, std::string_view record) {
  auto read = json::parse<T>(text);
  if (!read) {
    check(!read.error().empty(), "a refused body has a reason", [&] { return record; });
    return std::nullopt;
  }
  const std::string written = json::to_text(*read);
  auto doc = json::parse_strict(written);
  check(doc.has_value(), "a record is written as one document without a key twice",
        [&] { return std::string(record) + ": " + written; });
  // Compared byte for byte: a written {"a": 1} would serialize as {"a":1} and fail on the space.
  check(bj::serialize(*doc) == written, "a record is written compactly", [&] { return written; });
  auto again = json::parse<T>(written);
  check(again.has_value(), "a record written reads again",
        [&] { return std::string(record) + ": " + written + ": " + again.error(); });
  // The two records are compared through their texts, so T needs no equality operator here.
  check(json::to_text(*again) == written, "a record written reads again as the same record",
        [&] { return std::string(record) + ": " + written; });
  return std::move(*doc);
}

template <class T>
void record(std::string_view text, std::string_view name) {
  if (auto written = read_write_read<T>(text, name)) check_keys<T>(*written, name);
}

}  // namespace

// No byte selects a record: the same text is tried as each type in turn.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text = pravik::fuzz::as_text(data, size);
  record<riot::RiotAccount>(text, "RiotAccount");
  record<riot::SummonerResponse>(text, "SummonerResponse");
  record<riot::SummonerProfile>(text, "SummonerProfile");
  record<riot::FoundSummoner>(text, "FoundSummoner");
  record<riot::LcuAlias>(text, "LcuAlias");
  // The document here is an array, which check_keys would reject, so its elements are checked one
  // by one. An empty list passes.
  if (auto entries = read_write_read<std::vector<riot::RankedEntry>>(text, "RankedEntry list")) {
    for (const auto& entry : entries->as_array())
      check_keys<riot::RankedEntry>(entry, "RankedEntry");
  }
  // Strings have no keys to compare, so the round trip is the whole test and the result is
  // dropped.
  read_write_read<std::vector<std::string>>(text, "match id list");
  // Uses check_match where record would stop at the outermost keys.
  if (auto match = read_write_read<riot::MatchDto>(text, "MatchDto")) check_match(*match);
  if (auto matches = read_write_read<std::vector<riot::MatchDto>>(text, "MatchDto list")) {
    for (const auto& match : matches->as_array()) check_match(match);
  }
  return 0;
}

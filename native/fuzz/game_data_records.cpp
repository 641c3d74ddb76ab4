// The game-data documents and cache files: the queue list (downloaded, then the cache file that
// holds exactly what the command returns), the static-data CDN's version list and the cache's
// "version.txt", the item, summoner spell and rune documents and the mirror's champion document,
// each read by the loader's own functions and records.
//
// Input: the first byte picks the reader (0 queues, 1 version list, 2 "version.txt", 3 items,
// 4 summoner spells, 5 rune trees, 6 champion abilities, modulo 7); the rest is the document's or
// the file's bytes.
//
// Properties: a queue list read is stored as one compact document that reads again as the same
// list, a missing description written as null, and the file reads back only when it is UTF-8; a
// version handed out holds only dot-separated decimal numbers, so it cannot leave a path segment
// or change a request; "version.txt" reads as its text without the white space at either end, and
// not at all when it is not UTF-8. Every list and record the loader stores reads again from its
// cache file as the same value (the file is served only then); an item is listed exactly when its
// key is a decimal number within 64 bits, under that number; a rune's absent description is left
// out of the file, not written as null; the flat rune list holds each tree and then its runes;
// an ability's tooltip keeps no tag or placeholder opening and single spaces between its words.
#include <fcntl.h>
#include <unistd.h>

#include <boost/json/serialize.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/champion_abilities.hpp"
#include "commands/dragon/items.hpp"
#include "commands/dragon/queues.hpp"
#include "commands/dragon/runes.hpp"
#include "commands/dragon/summoner_spells.hpp"
#include "commands/dragon/version.hpp"
#include "common/encode.hpp"
#include "common/utf8.hpp"
#include "json/strict.hpp"
#include "support/check.hpp"

namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
namespace json = pravik::json;
namespace dragon = pravik::dragon;
using pravik::fuzz::check;

const fs::path& cache_root() {
  static const fs::path root = pravik::fuzz::scratch_folder("cache");
  return root;
}

void write_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0, "the cache folder is writable", [&] { return path.string(); });
  const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  check(whole, "the cache file is written whole");
}

void queues(std::string_view text) {
  auto list = json::parse<std::vector<dragon::QueueInfo>>(text);
  if (!list) return;
  const std::string stored = json::to_text(*list);
  auto doc = json::parse_strict(stored);
  check(doc && bj::serialize(*doc) == stored, "the queue list is stored as one compact document");
  for (const auto& queue : doc->as_array()) {
    const auto& o = queue.as_object();
    check(o.size() == 3 && o.contains("description"),
          "each queue is stored with its three keys, a missing description as null",
          [&] { return bj::serialize(queue); });
  }
  auto again = json::parse<std::vector<dragon::QueueInfo>>(stored);
  check(again && *again == *list, "the stored queue list reads again as the same list",
        [&] { return stored; });

  // The cache file as the loader finds it: served only when it is UTF-8 (the stored text always
  // is; what a download holds in its strings may not be, but then it did not parse).
  const fs::path file = cache_root() / "queues.json";
  write_file(file, stored);
  check(dragon::read_text_file(file) == stored, "the stored queue list reads back from the file");
}

void versions(std::string_view text) {
  auto list = json::parse<std::vector<std::string>>(text);
  if (!list || list->empty()) return;
  const std::string& latest = list->front();
  if (!dragon::is_game_version(latest)) return;
  bool digit_before = false;
  for (const char c : latest) {
    const bool digit = c >= '0' && c <= '9';
    check(digit || (c == '.' && digit_before), "a version is dot-separated decimal numbers",
          [&] { return latest; });
    digit_before = digit;
  }
  check(digit_before, "a version ends with a number", [&] { return latest; });
  check(pravik::encode(latest) == latest, "a version goes into a URL as it is");
}

// The Unicode White_Space property.
bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Valid UTF-8 text without the white space at either end.
std::string trimmed(std::string_view text) {
  struct Char {
    std::size_t at;
    std::size_t length;
    char32_t value;
  };
  std::vector<Char> chars;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < n; ++k) value = value << 6 | (text[i + k] & 0x3F);
    chars.push_back({i, n, value});
    i += n;
  }
  std::size_t first = 0;
  while (first < chars.size() && white_space(chars[first].value)) ++first;
  std::size_t last = chars.size();
  while (last > first && white_space(chars[last - 1].value)) --last;
  if (first == last) return "";
  return std::string(
      text.substr(chars[first].at, chars[last - 1].at + chars[last - 1].length - chars[first].at));
}

void version_file(std::string_view bytes) {
  write_file(dragon::version_file(cache_root()), bytes);
  const auto read = dragon::read_cached_version(cache_root());
  if (!pravik::utf8::is_valid(bytes)) {
    check(!read, "a version file that is not UTF-8 counts as absent");
    return;
  }
  check(read == trimmed(bytes), "the version file reads as its text without white space around it",
        [&] { return read.value_or("<none>"); });
}

// What the loader stores for a download: served again from the file only when it reads as the
// same value.
template <class T>
void stored_reads_again(const T& value, std::string_view what) {
  const std::string stored = json::to_text(value);
  auto again = json::parse<T>(stored);
  check(again && *again == value, what, [&] { return stored; });
}

// An item key's id: a sign, decimal digits, and the value within 64 bits.
std::optional<std::int64_t> item_id(std::string_view key) {
  const bool negative = key.starts_with('-');
  if (key.starts_with('+') || negative) key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  constexpr unsigned __int128 top = std::uint64_t{1} << 63;  // the magnitude of the lowest value
  unsigned __int128 magnitude = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    if (magnitude > top) return std::nullopt;
  }
  if (!negative && magnitude == top) return std::nullopt;
  return negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude))
                  : static_cast<std::int64_t>(magnitude);
}

void items(std::string_view text) {
  auto document = json::parse<dragon::ItemResponse>(text);
  if (!document) return;
  std::vector<std::int64_t> expected;
  for (const auto& [key, entry] : document->data) {
    if (auto id = item_id(key)) expected.push_back(*id);
  }
  const auto list = dragon::item_list(std::move(*document));
  check(list.size() == expected.size(), "an item is listed exactly when its key is an id",
        [&] { return std::to_string(list.size()) + " listed"; });
  for (std::size_t i = 0; i < list.size(); ++i) {
    check(list[i].id == expected[i], "an item is listed under the number its key spells",
          [&] { return std::to_string(list[i].id); });
  }
  stored_reads_again(list, "the stored item list reads again as the same list");
}

void summoner_spells(std::string_view text) {
  auto document = json::parse<dragon::SpellResponse>(text);
  if (!document) return;
  const std::size_t entries = document->data.size();
  const auto list = dragon::summoner_spell_list(std::move(*document));
  check(list.size() == entries, "every spell of the document is listed");
  stored_reads_again(list, "the stored spell list reads again as the same list");
}

void rune_trees(std::string_view text) {
  auto document = json::parse<std::vector<dragon::RuneTreeRaw>>(text);
  if (!document) return;
  const auto trees = dragon::rune_trees_from(std::move(*document));
  stored_reads_again(trees, "the stored rune trees read again as the same trees");

  const auto flat = dragon::flat_runes(trees);
  std::size_t at = 0;
  for (const auto& tree : trees) {
    check(at < flat.size() && flat[at].id == tree.id && flat[at].name == tree.name &&
              !flat[at].short_desc && !flat[at].long_desc,
          "the flat rune list gives each tree before its runes");
    ++at;
    for (const auto& row : tree.slots) {
      for (const auto& rune : row) {
        check(at < flat.size() && flat[at] == rune, "the flat rune list holds the runes in order");
        ++at;
      }
    }
  }
  check(at == flat.size(), "the flat rune list holds nothing else");

  auto written = json::parse_strict(json::to_text(flat));
  check(written.has_value(), "the flat rune list is written as JSON");
  for (std::size_t i = 0; i < flat.size(); ++i) {
    const auto& o = written->as_array()[i].as_object();
    const std::size_t keys = 3 + (flat[i].short_desc ? 1 : 0) + (flat[i].long_desc ? 1 : 0);
    check(o.size() == keys && !o.contains("shortDesc") == !flat[i].short_desc,
          "a rune's absent description is left out, not written as null",
          [&] { return bj::serialize(o); });
  }
}

// A cleaned tooltip: no "<" or "@" (each opens a run that is dropped), white space only as one
// space between words.
void check_tooltip(const std::optional<std::string>& cleaned) {
  if (!cleaned) return;
  const std::string& t = *cleaned;
  check(t.find_first_of("<@") == std::string::npos, "a tooltip keeps no tag or placeholder",
        [&] { return t; });
  bool after_space = true;  // no space first
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t length = pravik::utf8::sequence_length(t, i);
    check(length > 0, "a tooltip is UTF-8", [&] { return t; });
    const char32_t c = pravik::utf8::decode(t, i, length);
    if (white_space(c)) {
      check(c == U' ' && !after_space, "a tooltip's words are joined by single spaces",
            [&] { return t; });
      after_space = true;
    } else {
      after_space = false;
    }
    i += length;
  }
  check(t.empty() || !after_space, "a tooltip ends with a word", [&] { return t; });
}

void champion_abilities(std::string_view text) {
  auto document = json::parse<dragon::ChampionJson>(text);
  if (!document) return;
  const auto abilities = dragon::champion_abilities_from(*document);
  for (const auto* slot :
       {&abilities.passive, &abilities.q, &abilities.w, &abilities.e, &abilities.r}) {
    check_tooltip(slot->description);
  }
  stored_reads_again(abilities, "the stored abilities read again as the same abilities");
  auto written = json::parse_strict(json::to_text(abilities));
  check(written.has_value(), "the abilities are written as JSON");
  for (const auto& [key, slot] : written->as_object()) {
    check(slot.as_object().size() == 3, "every ability is written with its three keys",
          [&] { return bj::serialize(slot); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = pravik::fuzz::as_text(data + 1, size - 1);
  switch (data[0] % 7) {
    case 0:
      queues(rest);
      break;
    case 1:
      versions(rest);
      break;
    case 2:
      version_file(rest);
      break;
    case 3:
      items(rest);
      break;
    case 4:
      summoner_spells(rest);
      break;
    case 5:
      rune_trees(rest);
      break;
    default:
      champion_abilities(rest);
      break;
  }
  return 0;
}

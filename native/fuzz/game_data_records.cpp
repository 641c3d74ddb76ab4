// The game-data documents and cache files: the queue list (downloaded, then the cache file that
// holds exactly what the command returns), the static-data CDN's version list and the cache's
// "version.txt", each read by the loader's own functions.
//
// Input: the first byte picks the reader (0 queues, 1 version list, 2 "version.txt", modulo 3);
// the rest is the document's or the file's bytes.
//
// Properties: a queue list read is stored as one compact document that reads again as the same
// list, a missing description written as null, and the file reads back only when it is UTF-8; a
// version handed out holds only dot-separated decimal numbers, so it cannot leave a path segment
// or change a request; "version.txt" reads as its text without the white space at either end, and
// not at all when it is not UTF-8.
#include <fcntl.h>
#include <unistd.h>

#include <boost/json/serialize.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/queues.hpp"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = pravik::fuzz::as_text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      queues(rest);
      break;
    case 1:
      versions(rest);
      break;
    default:
      version_file(rest);
      break;
  }
  return 0;
}

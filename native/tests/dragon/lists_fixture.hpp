#pragma once
// What the tests of the game-data lists share: a cache whose "version.txt" already names the
// fake CDN's version (so nothing flips), commands answered as their JSON text, and the reasons
// the strict reader gives, to build the expected failure texts from.
#include <boost/json/serialize.hpp>

#include <string>
#include <string_view>

#include "commands/dragon/commands.hpp"
#include "fixture.hpp"
#include "json/strict.hpp"

namespace pravik::dragon::test {

// The reader's reason for refusing `text` as a T, without the position.
template <class T>
std::string reason(std::string_view text) {
  auto parsed = json::parse<T>(text, json::Position::omitted);
  return parsed ? "<read>" : parsed.error();
}

class ListTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    write(version_file(root_), "14.23.1");
  }

  // The command's answer: its JSON text, or "error: " and its failure.
  static std::string call(CommandAnswer task) {
    auto answer = runtime().block_on(std::move(task));
    return answer ? boost::json::serialize(*answer) : "error: " + answer.error();
  }
  // The same, with what it wrote to standard error.
  static std::string call(CommandAnswer task, std::string& err) {
    auto answer = run(std::move(task), err, Stream::err);
    return answer ? boost::json::serialize(*answer) : "error: " + answer.error();
  }

  // The text a download refused by the reader fails with.
  template <class T>
  std::string parse_failure(std::string_view what, std::string_view url,
                            std::string_view body) const {
    auto parsed = json::parse<T>(body);
    return "Failed to parse " + std::string(what) + ": error decoding response body for url (" +
           std::string(url) + "): " + (parsed ? "<read>" : parsed.error());
  }

  // The files of the versioned part of the cache, as tree() lists them.
  std::vector<std::string> versioned_tree() const {
    auto all = tree();
    std::erase_if(all, [](const std::string& e) { return !e.starts_with("ddragon/versioned"); });
    return all;
  }
};

}  // namespace pravik::dragon::test

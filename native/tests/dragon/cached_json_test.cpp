// The cache-first loader through the queue list, against the fake documentation host: download,
// store and serve; damaged cache files reported, removed and downloaded again; documents judged
// by their body whatever the status; failures that leave the cache as it was; a store that
// fails; and stores tied to the version they were fetched for, with the cache flipped or
// cleared while a download or the store itself is under way.
#include "commands/dragon/cached_json.hpp"

#include <atomic>
#include <functional>
#include <thread>

#include "commands/dragon/commands.hpp"
#include "commands/dragon/queues.hpp"
#include "fixture.hpp"
#include "support/not_a_file.hpp"

namespace pravik::dragon::test {
namespace {

using Queues = std::vector<QueueInfo>;

// The fake's list as the program keeps it: its order, "notes" dropped, a missing description null.
const Queues fake_queues = {
    {0, "Custom games", std::nullopt},
    {400, "Summoner's Rift", "5v5 Draft Pick games"},
    {420, "Summoner's Rift", "5v5 Ranked Solo games"},
    {430, "Summoner's Rift", "5v5 Blind Pick games"},
    {440, "Summoner's Rift", "5v5 Ranked Flex games"},
    {450, "Howling Abyss", "5v5 ARAM games"},
    {490, "Summoner's Rift", "Quickplay"},
    {1700, "Rings of Wrath", "Arena"},
    {1900, "Summoner's Rift", "Pick URF games"},
};

class QueueList : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    write(version_file(root_), "14.23.1");  // the CDN's version: nothing flips
  }

  fs::path queues_path() const { return root_ / queues_file; }

  Result<Queues> load(DragonStateWrapper& state) { return run(load_queues(state, runtime())); }
  Result<Queues> load(DragonStateWrapper& state, std::string& printed) {
    return run(load_queues(state, runtime()), printed, Stream::err);
  }
};

TEST_F(QueueList, DownloadsStoresCompactJsonAndThenServesTheFile) {
  auto state = make_state();
  auto first = load(*state);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, fake_queues);
  const std::string stored = read(queues_path());
  EXPECT_EQ(stored, json::to_text(fake_queues));
  EXPECT_TRUE(stored.starts_with(R"([{"queueId":0,"map":"Custom games","description":null},)"))
      << stored;
  EXPECT_EQ(requested(), (std::vector<std::string>{"/api/versions.json", "/docs/lol/queues.json"}));

  auto second = load(*state);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, fake_queues);
  EXPECT_EQ(requests("/docs/lol/queues.json"), 1u);

  auto answer = run(dd_get_queues(*state, runtime()));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(json::to_text(*answer), stored);  // the page gets exactly the file's JSON
  EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(QueueList, ValidCacheFileIsServedAsItIs) {
  struct Case {
    std::string file;
    Queues served;
  };
  const Case cases[] = {
      {"[]", {}},
      {" [ {\"map\":\"A\",\"queueId\":-5,\"extra\":{\"x\":[1]}} ]\n", {{-5, "A", std::nullopt}}},
      {R"([{"queueId":9,"map":"B","description":"d"}])", {{9, "B", "d"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write(queues_path(), c.file);
    auto state = make_state();
    auto served = load(*state);
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(*served, c.served);
    EXPECT_EQ(read(queues_path()), c.file);
  }
  EXPECT_EQ(requests("/docs/lol/queues.json"), 0u);
}

TEST_F(QueueList, DamagedCacheFileIsReportedRemovedAndDownloadedAgain) {
  const std::string cases[] = {
      R"([{"queueId":0,"map":"Custom)",                  // truncated
      "not json",                                        //
      R"([{"queueId":1}])",                              // no map
      R"([{"map":"A"}])",                                // no queueId
      R"([{"queueId":1,"map":"A","map":"B"}])",          // a key twice
      R"([{"queueId":1.0,"map":"A"}])",                  // not an integer
      R"([{"queueId":9223372036854775808,"map":"A"}])",  // beyond i64
      R"([{"queueId":1,"map":"A","description":5}])",    // wrong type
      R"({"queueId":1,"map":"A"})",                      // a record, not a list
      "[] []",                                           // more after the document
      "",                                                // empty
      " \n\t",                                           // only whitespace
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad);
    write(queues_path(), bad);
    ASSERT_TRUE(fake().control("DELETE", "/log"));
    auto state = make_state();
    const std::string message =
        "cache parse failed for queues.json (" + json::parse<Queues>(bad).error() + "); refetching";

    std::string err;
    auto served = load(*state, err);
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(*served, fake_queues);
    EXPECT_EQ(err, "[dragon] " + message + "\n");
    EXPECT_EQ(reports(), (std::vector<Report>{{"dragon", message}}));
    EXPECT_EQ(read(queues_path()), json::to_text(fake_queues));
    EXPECT_EQ(requests("/docs/lol/queues.json"), 1u);
  }
}

TEST_F(QueueList, CacheFileThatIsNotUtf8CountsAsAbsent) {
  write(queues_path(), "[{\"queueId\":1,\"map\":\"\xff\"}]");
  auto state = make_state();
  std::string err;
  auto served = load(*state, err);
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(*served, fake_queues);
  EXPECT_EQ(err, "");
  EXPECT_EQ(reports(), std::vector<Report>{});
  EXPECT_EQ(read(queues_path()), json::to_text(fake_queues));
}

// Cache files are read on the blocking pool that all cache work shares: whatever stands in a
// file's place is a miss at once, downloaded again and stored in its place (a directory stays,
// and the failed store is reported as any other).
TEST_F(QueueList, WhatIsNoSmallFileIsAMissAtOnce) {
  using pravik::test::NotAFile;
  using pravik::test::NotAFileKind;
  for (const auto& c : pravik::test::not_a_file_cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fake().control("DELETE", "/log"));
    NotAFile in_place(c.kind, queues_path(), max_cache_file_bytes,
                      R"([{"queueId":7,"map":"From the FIFO"}])");
    auto state = make_state();
    std::string err;
    auto served = load(*state, err);
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(*served, fake_queues);
    EXPECT_EQ(requests("/docs/lol/queues.json"), 1u);
    if (c.kind == NotAFileKind::directory) {
      const std::string message =
          "cache write failed for queues.json: commit cache file: Is a directory";
      EXPECT_EQ(reports(), (std::vector<Report>{{"dragon", message}}));
      EXPECT_TRUE(fs::is_directory(queues_path()));
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(reports(), std::vector<Report>{});
      const bool replaced = fs::is_regular_file(fs::symlink_status(queues_path()));
      EXPECT_TRUE(replaced);
      if (replaced) {
        EXPECT_EQ(read(queues_path()), json::to_text(fake_queues));
      }
    }
  }
}

TEST_F(QueueList, DocumentsAreJudgedByTheirBodyWhateverTheStatus) {
  const std::string url = docs_url("/docs/lol/queues.json");
  override_path("/docs/lol/queues.json",
                {{"status", 500}, {"body", bj::array{bj::object{{"queueId", 7}, {"map", "M"}}}}});
  auto state = make_state();
  auto served = load(*state);
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(*served, (Queues{{7, "M", std::nullopt}}));

  fs::remove(queues_path());
  ASSERT_TRUE(fake().control("DELETE", "/override"));
  override_path("/docs/lol/queues.json",
                {{"status", 503}, {"bodyText", "<html><body>Unavailable</body></html>"}});
  auto refused = load(*state);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Failed to parse queues: error decoding response body for url (" + url +
                "): " + json::parse<Queues>("<html><body>Unavailable</body></html>").error());
  EXPECT_FALSE(fs::exists(queues_path()));
}

TEST_F(QueueList, FailedDownloadAfterADamagedFileLeavesNoFile) {
  write(queues_path(), "[{");
  override_path("/docs/lol/queues.json", {{"action", "close"}});
  auto state = make_state();
  std::string err;
  auto served = load(*state, err);
  ASSERT_FALSE(served);
  EXPECT_TRUE(served.error().starts_with("Failed to fetch queues: error sending request for url (" +
                                         docs_url("/docs/lol/queues.json") + ")"))
      << served.error();
  EXPECT_FALSE(fs::exists(queues_path()));

  auto answer = run(dd_get_queues(*state, runtime()));
  ASSERT_FALSE(answer);
  const auto sent = reports();
  ASSERT_EQ(sent.size(), 2u);  // the damaged file, then the command's failure
  EXPECT_EQ(sent[0].scope, "dragon");
  EXPECT_EQ(sent[1], (Report{"dd_get_queues", answer.error()}));
}

TEST_F(QueueList, VersionFailureFailsTheCallEvenWithAValidFile) {
  write(queues_path(), json::to_text(fake_queues));
  override_path("/api/versions.json", {{"status", 200}, {"body", bj::array{}}});
  auto state = make_state("14.23.1");
  auto answer = run(dd_get_queues(*state, runtime()));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "DDragon versions list was empty");
  EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_queues", "DDragon versions list was empty"}}));
  EXPECT_EQ(requests("/docs/lol/queues.json"), 0u);
}

TEST_F(QueueList, StoreThatFailsIsReportedAndTheListStillServed) {
  write(versioned_dir(root_), "a file where the directory belongs");
  auto state = make_state();
  std::string err;
  auto served = load(*state, err);
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(*served, fake_queues);
  const auto sent = reports();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].scope, "dragon");
  EXPECT_TRUE(sent[0].message.starts_with("cache write failed for queues.json: create cache dir: "))
      << sent[0].message;
  EXPECT_EQ(err, "[dragon] " + sent[0].message + "\n");

  auto again = load(*state);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(requests("/docs/lol/queues.json"), 2u);
}

// A fetch that downloads the real list and then waits, so that a test can change the cache
// between the download and its store.
struct Gate {
  std::atomic<bool> downloaded{false};
  std::atomic<bool> open{false};
};
Gate* gate = nullptr;

boost::asio::awaitable<Result<Queues>> gated_fetch(net::HttpClient client, std::string version) {
  auto list = co_await fetch_queues(std::move(client), std::move(version));
  gate->downloaded = true;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!gate->open && std::chrono::steady_clock::now() < until) co_await net::sleep_for(5ms);
  co_return list;
}

boost::asio::awaitable<void> gated_load(DragonStateWrapper& state, net::Runtime& runtime,
                                        Result<Queues>& out) {
  out = co_await load_cached<Queues>(state, runtime, std::string(queues_file), gated_fetch);
}

class DownloadUnderway : public QueueList {
 protected:
  void SetUp() override {
    QueueList::SetUp();
    gate = &gate_;
  }
  void TearDown() override { gate = nullptr; }

  // Starts a load, runs `meanwhile` once its download is done, then lets it store.
  Result<Queues> load_while(DragonStateWrapper& state, const std::function<void()>& meanwhile) {
    Result<Queues> out = fail("not run");
    auto task = runtime().spawn(gated_load(state, runtime(), out));
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!gate_.downloaded && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(gate_.downloaded);
    meanwhile();
    gate_.open = true;
    EXPECT_TRUE(task.wait_for(30s));
    return out;
  }

  Gate gate_;
};

TEST_F(DownloadUnderway, StoresWhenNothingChanged) {
  auto state = make_state();
  auto served = load_while(*state, [] {});
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(read(queues_path()), json::to_text(fake_queues));
}

TEST_F(DownloadUnderway, NewVersionMeanwhileKeepsTheOldDataOut) {
  auto state = make_state();
  auto served = load_while(*state, [&] {
    set_versions({"14.24.1", "14.23.1"});
    auto changed = run(inner_dd_check_update(*state, runtime()));
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_TRUE(*changed);
  });
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(*served, fake_queues);  // the caller still gets what it downloaded
  EXPECT_EQ(tree(), std::vector<std::string>{"version.txt=14.24.1"});
}

TEST_F(DownloadUnderway, ClearingMeanwhileLeavesNoFileBehind) {
  auto state = make_state();
  auto served = load_while(*state, [&] {
    auto cleared = run(inner_dd_clear_cache(*state, runtime()));
    ASSERT_TRUE(cleared) << cleared.error();
  });
  ASSERT_TRUE(served) << served.error();
  EXPECT_EQ(*served, fake_queues);
  EXPECT_TRUE(fs::is_directory(root_));
  EXPECT_EQ(tree(), std::vector<std::string>{});  // neither the list nor a temporary file
}

boost::asio::awaitable<void> load_into(DragonStateWrapper& state, net::Runtime& runtime,
                                       Result<Queues>& out) {
  out = co_await load_queues(state, runtime);
}

TEST_F(QueueList, ChangeDuringAStoreKeepsTheOldDataOut) {
  struct Case {
    std::string name;
    bool new_version;  // else the cache is cleared
    std::vector<std::string> tree;
  };
  const Case cases[] = {
      {"new version", true, {"ddragon/", "version.txt=14.24.1"}},
      {"clearing", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_cache();
    StoreGate gate;
    auto state = make_state();
    gate.install(*state);
    Result<Queues> served = fail("not run");
    auto load = runtime().spawn(load_into(*state, runtime(), served));
    ASSERT_TRUE(gate.entered());

    // The change runs to its end while the store waits just before its rename.
    EXPECT_TRUE(change_while_held(*state, gate, c.new_version));
    ASSERT_TRUE(load.wait_for(60s));

    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(*served, fake_queues);  // the caller still gets what it downloaded
    EXPECT_EQ(tree(), c.tree);
    EXPECT_EQ(reports(), std::vector<Report>{});
  }
}

}  // namespace
}  // namespace pravik::dragon::test

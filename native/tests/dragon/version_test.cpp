// Game-data version resolution and cache maintenance against the fake static-data CDN: one request
// for a burst of callers, the hour of freshness, the cache flip on a new version, CDN failures
// that leave everything as it was, hostile version texts, bounded downloads, the update check
// and clearing the cache.
#include "commands/dragon/version.hpp"

#include <boost/json/serialize.hpp>

#include "commands/dragon/commands.hpp"
#include "fixture.hpp"

namespace pravik::dragon::test {
namespace {

// Turns a resolution into a task without a result, whose answer goes into the caller's slot. The
// state, the runtime and the slot are held by reference, so they must outlive the task; the burst
// test waits for every handle before it reads the slots.
boost::asio::awaitable<void> resolve_into(DragonStateWrapper& state, net::Runtime& runtime,
                                          Result<std::string>& out) {
  out = co_await resolve_version(state, runtime);
}

// Adds a filled cache and a view of its version-independent part to the game-data fixture, so the
// tests can tell what a flip removes from what it must leave alone.
class Version : public GameDataTest {
 protected:
  // The cache as a user's machine has it: an older version, data of it, and images that do not
  // depend on the version.
  void fill_cache(std::string_view version_txt) {
    // Written exactly as given, so a test can record a version with a line end, an empty text or
    // an older number.
    write(version_file(root_), version_txt);
    write(versioned_dir(root_) / "queues.json", "[]");
    // Lies one directory deeper than queues.json, so clearing the versioned part has to remove
    // whole directories.
    write(versioned_dir(root_) / "item" / "1001.png", "item icon");
    write(static_dir(root_) / "splash" / "Ahri_0.jpg", "splash");
    write(cdragon_dir(root_) / "tier" / "gold.png", "gold");
  }

  // version.txt is part of this list, so a test that expects a flip has to exchange that one
  // entry.
  std::vector<std::string> unversioned_tree() const {
    auto all = tree();
    std::erase_if(all, [](const std::string& e) { return e.starts_with("ddragon/versioned"); });
    return all;
  }
};

TEST_F(Version, BurstOfCallersMakesOneRequest) {
  auto state = make_state("14.22.1");
  // Slow enough that the callers pile up behind the first.
  override_path("/api/versions.json", {{"delayMs", 300}});
  // Every slot starts as a failure, so a task that never wrote its answer is caught below. The
  // vector has its full size from the start, which keeps the references handed to the tasks valid.
  std::vector<Result<std::string>> results(20, fail("not run"));
  std::vector<net::TaskHandle> tasks;
  // All twenty are spawned before any is waited for; waiting inside this loop would run them one
  // after another and prove nothing about a burst.
  for (auto& r : results) tasks.push_back(runtime().spawn(resolve_into(*state, runtime(), r)));
  for (auto& t : tasks) ASSERT_TRUE(t.wait_for(60s));

  for (const auto& r : results) {
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "14.23.1");
  }
  EXPECT_EQ(requests("/api/versions.json"), 1u);
  EXPECT_EQ(read(version_file(root_)), "14.23.1");
}

TEST_F(Version, AnswersFromMemoryForLessThanAnHour) {
  // The CDN offers a newer version than the one in memory, so the answer shows where it came from.
  set_versions({"14.24.1"});
  // Half a second short of the hour, which leaves the test that long to make the call before the
  // check counts as old.
  auto state = make_state("14.23.1", 3599s + 500ms);
  auto fresh = run(resolve_version(*state, runtime()));
  ASSERT_TRUE(fresh) << fresh.error();
  EXPECT_EQ(*fresh, "14.23.1");
  EXPECT_EQ(requests("/api/versions.json"), 0u);
  EXPECT_TRUE(tree().empty());  // nothing read or written either

  // Moves the last check back by a full hour. Some time passes before the next call looks at the
  // clock, so the age is then at least 3600 s and the CDN must be asked.
  state->with_inner(
      [](DragonState& s) { s.version_check_time = std::chrono::steady_clock::now() - 3600s; });
  auto stale = run(resolve_version(*state, runtime()));
  ASSERT_TRUE(stale) << stale.error();
  EXPECT_EQ(*stale, "14.24.1");
  EXPECT_EQ(requests("/api/versions.json"), 1u);

  // Still one request: the resolution before it renewed the time of the check.
  auto again = run(resolve_version(*state, runtime()));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(requests("/api/versions.json"), 1u);
}

TEST_F(Version, NewVersionClearsTheVersionedCacheAndKeepsTheStaticOne) {
  fill_cache("14.22.1\n");
  // Taken before the flip, as the list that the cache is compared with afterwards.
  const auto kept = unversioned_tree();
  auto state = make_state("14.22.1");

  std::string out;
  auto version = run(resolve_version(*state, runtime()), out);

  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(*version, "14.23.1");
  EXPECT_EQ(out, "DDragon version flipped: 14.22.1 -> 14.23.1\n");
  // The directory itself is gone, not just its files.
  EXPECT_FALSE(fs::exists(versioned_dir(root_)));
  // Only the version entry may differ: the old one, with its line end, goes out and the new one,
  // without a line end, comes in. Adding it at the back breaks the order of the listing, so the
  // list is sorted again.
  auto expected = kept;
  std::erase(expected, "version.txt=14.22.1\n");
  expected.push_back("version.txt=14.23.1");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(unversioned_tree(), expected);
  EXPECT_EQ(memory_version(*state), "14.23.1");
  EXPECT_TRUE(checked(*state));
}

// The state has no version in memory here, so the text in version.txt alone decides.
TEST_F(Version, RecordedVersionDecidesWhetherTheCacheFlips) {
  struct Case {
    std::optional<std::string> version_txt;
    std::string line;  // on standard output
    bool versioned_kept;
  };
  // The whole text is compared, so "14.23.10" does not pass for "14.23.1", and any difference
  // flips the cache, not only a lower number. A missing file is printed as "none", while an empty
  // one leaves nothing between the colon and the arrow, hence the two spaces.
  const Case cases[] = {
      {"14.23.1", "", true},
      {"14.23.1\r\n", "", true},  // trimmed
      {std::nullopt, "DDragon version flipped: none -> 14.23.1\n", false},
      {"", "DDragon version flipped:  -> 14.23.1\n", false},
      {"14.23.10", "DDragon version flipped: 14.23.10 -> 14.23.1\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version_txt.value_or("<no file>"));
    fs::remove_all(root_);
    // Fills in the rest of the cache; the empty version text is replaced or removed just below.
    fill_cache("");
    if (c.version_txt) {
      write(version_file(root_), *c.version_txt);
    } else {
      fs::remove(version_file(root_));
    }
    auto state = make_state();

    std::string out;
    auto version = run(resolve_version(*state, runtime()), out);

    ASSERT_TRUE(version) << version.error();
    EXPECT_EQ(out, c.line);
    EXPECT_EQ(fs::exists(versioned_dir(root_) / "queues.json"), c.versioned_kept);
    // When nothing flips, the file is not rewritten, so "14.23.1\r\n" keeps its line end. A flip
    // writes the bare version.
    EXPECT_EQ(read(version_file(root_)), c.versioned_kept ? *c.version_txt : "14.23.1");
    EXPECT_EQ(memory_version(*state), "14.23.1");
  }
}

TEST_F(Version, CdnFailuresLeaveEverythingAsItWas) {
  const std::string url = ddragon_url("/api/versions.json");
  struct Case {
    std::string name;
    bj::object answer;
    std::string error;  // the whole text, or its beginning when it ends in "..."
  };
  // A failure before an answer arrives is "Failed to fetch", one in the body is "Failed to parse".
  // The list is read as a whole, so a number in second place refuses it even though the first
  // entry, the one that would be used, is good.
  const Case cases[] = {
      {"connection closed",
       {{"action", "close"}},
       "Failed to fetch DDragon versions: error sending request for url (" + url + ")..."},
      {"error page",
       {{"status", 503}, {"bodyText", "<html><body>Service Unavailable</body></html>"}},
       "Failed to parse DDragon versions: error decoding response body for url (" + url + "): ..."},
      {"empty list", {{"status", 200}, {"body", bj::array{}}}, "DDragon versions list was empty"},
      {"second entry not a text",
       {{"status", 200}, {"body", bj::array{"14.24.1", 5}}},
       "Failed to parse DDragon versions: error decoding response body for url (" + url +
           "): invalid type: integer `5`, expected a string..."},
      {"body cut short",
       {{"action", "cut-body"}, {"bodyText", "[\"14.24.1\",\"14.23.1\"]"}},
       "Failed to parse DDragon versions: request or response body error for url (" + url + ")..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    fs::remove_all(root_);
    fill_cache("14.22.1");
    const auto before = tree();
    // The last check is two hours old, so the version in memory may not be used as an answer and
    // the CDN is really asked.
    auto state = make_state("14.22.1", 2h);
    override_path("/api/versions.json", c.answer);

    std::string out;
    auto version = run(resolve_version(*state, runtime()), out);

    ASSERT_FALSE(version);
    // The three dots are cut off before comparing; what follows them is the detail of the network
    // or the reader, which the case leaves open.
    if (c.error.ends_with("...")) {
      EXPECT_TRUE(version.error().starts_with(c.error.substr(0, c.error.size() - 3)))
          << version.error();
    } else {
      EXPECT_EQ(version.error(), c.error);
    }
    // No flip was announced, and the two checks below show that neither the files nor the version
    // in memory changed.
    EXPECT_EQ(out, "");
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(memory_version(*state), "14.22.1");
    // No fallback and no check recorded: the next call asks again.
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    // With the override gone, the CDN gives its usual list. Had the failed attempt counted as a
    // check, this call would answer 14.22.1 from memory.
    auto next = run(resolve_version(*state, runtime()));
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(*next, "14.23.1");
  }
}

TEST(GameVersion, IsDotSeparatedNumbers) {
  // A single number and leading zeros are accepted; the number of parts is not fixed.
  for (std::string_view ok : {"14.23.1", "0", "1.2.3.4", "007.1"}) {
    EXPECT_TRUE(is_game_version(ok)) << ok;
  }
  // Empty parts, surrounding spaces and anything that could mean something in a path or a URL are
  // refused, as are non-ASCII bytes in the last entry. Trimming is not done here, although the
  // text of version.txt is trimmed before it is compared.
  for (std::string_view bad :
       {"", ".", "..", "../x", "14.23.1/../../x", "1\r\nX: y", "14..1", ".14", "14.", " 14.1",
        "14.1 ", "14.1?x=1", "14.1#x", "14%2e1", "lolpatch_7.20", "14.1\\x", "\xd9\xa1"}) {
    EXPECT_FALSE(is_game_version(bad)) << bad;
  }
}

TEST_F(Version, HostileVersionIsRefusedBeforeAnyPathOrUrlIsMadeOfIt) {
  for (std::string hostile : {"../x", "1\r\nX: y", "14.23.1/../../../etc", "lolpatch_7.20"}) {
    SCOPED_TRACE(hostile);
    fs::remove_all(root_);
    write(version_file(root_), "14.22.1");
    const auto before = tree();
    // The first entry counts as the latest. The good version behind it must not be taken as a
    // substitute.
    set_versions({bj::string(hostile), "14.23.1"});
    // Empties the request log, so the list checked at the end holds this round's requests only.
    ASSERT_TRUE(fake().control("DELETE", "/log"));
    auto state = make_state("14.22.1");
    // The refused text is quoted as JSON, so its line break appears as \r\n in escaped form and
    // the message stays on one line.
    const std::string error = "Failed to parse DDragon versions: the latest version " +
                              bj::serialize(bj::string(hostile)) + " is not dot-separated numbers";

    auto version = run(resolve_version(*state, runtime()));
    ASSERT_FALSE(version);
    EXPECT_EQ(version.error(), error);
    // The update check reads the same list and has to refuse it with the same text.
    auto update = run(inner_dd_check_update(*state, runtime()));
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(), error);

    EXPECT_EQ(tree(), before);
    // Joined to the cache root, "../x" would name this path beside it.
    EXPECT_FALSE(fs::exists(root_.parent_path() / "x"));
    EXPECT_EQ(memory_version(*state), "14.22.1");
    EXPECT_FALSE(checked(*state));
    // Two calls, two requests: the refusal did not count as a check, and no further URL was asked
    // for.
    EXPECT_EQ(requested(), (std::vector<std::string>{"/api/versions.json", "/api/versions.json"}));
  }
}

TEST_F(Version, DownloadsAreBoundedByTimeOutsAndABodyLimit) {
  const std::string url = ddragon_url("/api/versions.json");
  // Small enough to reach quickly. The connection gets 5 s, so in the first two cases it is the
  // 300 ms of silence that ends the download.
  const DownloadLimits tight{.timeouts = {.connect = 5s, .inactivity = 300ms}, .body_limit = 1024};
  struct Case {
    std::string name;
    bj::object answer;
    std::string error;
  };
  // Silence before the answer is a failed fetch, while silence within the body is a body error
  // under "Failed to parse". The last body is 2000 digits plus four characters of JSON around
  // them, 2004 bytes; it is well formed, so only the limit of 1024 can refuse it.
  const Case cases[] = {
      {"no answer",
       {{"action", "hang"}},
       "Failed to fetch DDragon versions: error sending request for url (" + url +
           "): read timed out after 300 ms"},
      {"body stalls",
       {{"action", "stall-body"}, {"bodyText", "[\"14.24.1\",\"14.23.1\"]"}},
       "Failed to parse DDragon versions: request or response body error for url (" + url +
           "): read timed out after 300 ms"},
      {"body too large",
       {{"status", 200}, {"bodyText", "[\"" + std::string(2000, '1') + "\"]"}},
       "Failed to parse DDragon versions: request or response body error for url (" + url +
           "): response body larger than the limit of 1024 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    override_path("/api/versions.json", c.answer);
    // Called directly with its own limits, without a state, so no cache or earlier check is
    // involved.
    auto version = run(fetch_latest_version(client(), tight));
    ASSERT_FALSE(version);
    EXPECT_EQ(version.error(), c.error);
  }
}

TEST_F(Version, CheckUpdateComparesWithTheVersionInMemory) {
  fill_cache("14.23.1");
  auto state = make_state("14.23.1");

  std::string out;
  auto same = run(inner_dd_check_update(*state, runtime()), out);
  ASSERT_TRUE(same) << same.error();
  // False means that the CDN's version equals the one in memory; the cache is left in place.
  EXPECT_FALSE(*same);
  EXPECT_TRUE(checked(*state));  // renewed: the next resolution answers from memory
  EXPECT_TRUE(fs::exists(versioned_dir(root_) / "queues.json"));

  set_versions({"14.24.1", "14.23.1"});
  std::string out_changed;
  auto changed = run(inner_dd_check_update(*state, runtime()), out_changed);
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_TRUE(*changed);
  EXPECT_EQ(out_changed, "");  // the check flips the cache silently
  EXPECT_FALSE(fs::exists(versioned_dir(root_)));
  EXPECT_TRUE(fs::exists(static_dir(root_) / "splash" / "Ahri_0.jpg"));
  EXPECT_EQ(read(version_file(root_)), "14.24.1");
  EXPECT_EQ(memory_version(*state), "14.24.1");

  // The version in memory is now 14.24.1, so the same list no longer counts as a change.
  auto after = run(inner_dd_check_update(*state, runtime()));
  ASSERT_TRUE(after) << after.error();
  EXPECT_FALSE(*after);
  EXPECT_EQ(out, "");
  // One request for each of the three checks: unlike a resolution, the update check asks the CDN
  // even when the last check is recent.
  EXPECT_EQ(requests("/api/versions.json"), 3u);

  auto fresh = run(resolve_version(*state, runtime()));
  ASSERT_TRUE(fresh) << fresh.error();
  EXPECT_EQ(*fresh, "14.24.1");
  // The resolution added no request, since the update check had just renewed the time.
  EXPECT_EQ(requests("/api/versions.json"), 3u);
}

// The answer is true although version.txt already names the CDN's version: the comparison is with
// memory, and nothing there counts as different.
TEST_F(Version, CheckUpdateWithoutAVersionInMemoryRecordsOne) {
  write(version_file(root_), "14.23.1");
  auto state = make_state();
  auto changed = run(inner_dd_check_update(*state, runtime()));
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_TRUE(*changed);
  EXPECT_EQ(memory_version(*state), "14.23.1");
}

TEST_F(Version, ClearCacheRemovesEverythingAndForgetsTheVersion) {
  fill_cache("14.23.1");
  // A check only one second old, which would let the next resolution answer from memory if
  // clearing did not forget it.
  auto state = make_state("14.23.1", 1s);
  auto cleared = run(inner_dd_clear_cache(*state, runtime()));
  ASSERT_TRUE(cleared) << cleared.error();
  // The root directory stays, but empty; version.txt is gone as well.
  EXPECT_TRUE(fs::is_directory(root_));
  EXPECT_TRUE(tree().empty());
  EXPECT_EQ(memory_version(*state), std::nullopt);
  EXPECT_FALSE(checked(*state));

  std::string out;
  auto version = run(resolve_version(*state, runtime()), out);
  // The old version is "none" because both the file and the version in memory were removed.
  EXPECT_EQ(out, "DDragon version flipped: none -> 14.23.1\n");
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(tree(), std::vector<std::string>{"version.txt=14.23.1"});
}

// Clearing a cache that does not exist succeeds and does not create the directory, but the version
// in memory is still forgotten.
TEST_F(Version, ClearCacheLeavesAMissingRootMissing) {
  fs::remove_all(root_);
  auto state = make_state("14.23.1", 1s);
  auto cleared = run(inner_dd_clear_cache(*state, runtime()));
  ASSERT_TRUE(cleared) << cleared.error();
  EXPECT_FALSE(fs::exists(root_));
  EXPECT_EQ(memory_version(*state), std::nullopt);
}

TEST_F(Version, CommandsAnswerJsonAndReportFailuresUnderTheirNames) {
  auto state = make_state("14.22.1");
  auto version = run(dd_get_version(*state, runtime()));
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(*version, bj::value("14.23.1"));
  auto update = run(dd_check_update(*state, runtime()));
  ASSERT_TRUE(update) << update.error();
  // False because dd_get_version just put the same version into memory.
  EXPECT_EQ(*update, bj::value(false));
  // Clearing has no result, so the answer is JSON null. It also matters for what follows: with the
  // recent check forgotten, the next dd_get_version must ask the CDN and meets the empty list.
  auto cleared = run(dd_clear_cache(*state, runtime()));
  ASSERT_TRUE(cleared) << cleared.error();
  EXPECT_EQ(*cleared, bj::value(nullptr));
  EXPECT_EQ(reports(), std::vector<Report>{});

  override_path("/api/versions.json", {{"status", 200}, {"body", bj::array{}}});
  auto failed_version = run(dd_get_version(*state, runtime()));
  auto failed_update = run(dd_check_update(*state, runtime()));
  ASSERT_FALSE(failed_version);
  ASSERT_FALSE(failed_update);
  EXPECT_EQ(failed_version.error(), "DDragon versions list was empty");
  // The same failure text appears twice, in the order of the calls, each under the name of the
  // command that failed. The earlier successes left no report.
  EXPECT_EQ(reports(),
            (std::vector<Report>{{"dd_get_version", "DDragon versions list was empty"},
                                 {"dd_check_update", "DDragon versions list was empty"}}));
}

}  // namespace
}  // namespace pravik::dragon::test

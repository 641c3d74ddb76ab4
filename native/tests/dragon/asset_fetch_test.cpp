// The image command against the fake CDN and mirror: a missing image downloaded, stored and then
// served from the cache without a request; failures that store nothing and are reported under the
// command's name; bounded downloads; one download for requests at the same time; slow downloads
// and stores that hold up nothing else; and the version changed or the cache cleared while a
// download or a store is under way.
#include "commands/dragon/asset_fetch.hpp"

#include <boost/json/serialize.hpp>

#include <thread>

#include "commands/dragon/commands.hpp"
#include "commands/dragon/version.hpp"
#include "fixture.hpp"

namespace pravik::dragon::test {
namespace {

// Parses a request as the command would receive it in JSON. The function returns a value, so it
// cannot use ASSERT: a text that does not parse marks the test failed and yields a default
// request.
AssetRequest descriptor(std::string_view text) {
  auto request = json::parse<AssetRequest>(text);
  EXPECT_TRUE(request) << request.error();
  return request ? *request : AssetRequest{};
}

// Turns get_asset into a task without a result of its own, so a test can spawn it and look at the
// answer later. The request is taken by value and lives in the coroutine; state, runtime and out
// are references, which the caller must keep alive until the task has finished.
boost::asio::awaitable<void> get_into(DragonStateWrapper& state, net::Runtime& runtime,
                                      AssetRequest request, Result<std::string>& out) {
  out = co_await get_asset(state, runtime, std::move(request));
}

class Images : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    write(version_file(root_), "14.23.1");  // the CDN's version: nothing flips
  }

  // Runs get_asset to its end and hands back the plain path or error. Tests that expect a failure
  // to be reported call dd_get_asset instead, since reports carry the command's name.
  Result<std::string> get(DragonStateWrapper& state, std::string_view text) {
    return run(get_asset(state, runtime(), descriptor(text)));
  }

  // The bytes the fake serves at the URL, fetched apart from the program's own download.
  std::string served(const std::string& url) {
    // This request lands in the fake's log like any other. Tests therefore count requests for a
    // path before they call served() on it, or add its request to the expected number.
    auto response = run(client().get(url));
    EXPECT_TRUE(response && response->status() == 200) << url;
    return response ? response->raw_body() : std::string();
  }

  // The fake's info names one origin for each service. The path is appended as it is, so it must
  // begin with a slash.
  std::string url(StaticService service, std::string_view path) const {
    const char* key = service == StaticService::ddragon ? "ddragon" : "cdragon";
    return std::string(fake().info().at("origins").at(key).as_string()) + std::string(path);
  }

  // Waits until the fake holds a request for the path (see POST /override, action "hold").
  static bool held(std::string_view path, std::size_t count = 1) {
    // Asks for the log of this one path and counts the entries that carry a "held" member, so a
    // request that was logged but not held does not count. Gives up after 30 seconds and returns
    // false.
    return fake().wait_for(
        "/log?kind=http&path=" + std::string(path),
        [&](const bj::value& log) {
          std::size_t n = 0;
          for (const auto& e : log.as_array()) n += e.as_object().contains("held") ? 1 : 0;
          return n >= count;
        },
        30s);
  }
  // ASSERT_TRUE returns from release() alone, so the calling test goes on even when the fake
  // refuses the call.
  static void release() { ASSERT_TRUE(fake().control("POST", "/override/release", bj::object{})); }

  // The files under the root (directories left out), as tree() gives them.
  std::vector<std::string> files() const {
    // Directories end with a slash in tree(), while files come as path=content, such as
    // "version.txt=14.23.1".
    auto all = tree();
    std::erase_if(all, [](const std::string& e) { return e.ends_with("/"); });
    return all;
  }

  // Polls every 5 ms from the test's own thread. The condition is tried before the clock is read,
  // so it is checked at least once, and false means that it still did not hold after 30 seconds.
  static bool wait_until(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
};

TEST_F(Images, MissingImageIsDownloadedOnceAndThenServedFromTheCache) {
  struct Case {
    std::string descriptor;
    std::string file;
    StaticService service;
    std::string path;
  };
  const std::string game_data = "/latest/plugins/rcp-be-lol-game-data/global/default/";
  // Each case pairs a descriptor with its file under the root and its path at the service. Slashes
  // in a rune or game asset path become underscores in the file name but stay slashes in the
  // address, and the tier GOLD is written in lower case in both. Of these, just the profile icon
  // has the version in its address and lies under "versioned".
  const Case cases[] = {
      {R"({"type":"ProfileIcon","icon_id":29})", "ddragon/versioned/profileicon/29.png",
       StaticService::ddragon, "/cdn/14.23.1/img/profileicon/29.png"},
      {R"({"type":"ChampionSplash","champion_key":"Ahri","skin_num":0})",
       "ddragon/static/splash/Ahri_0.jpg", StaticService::ddragon,
       "/cdn/img/champion/splash/Ahri_0.jpg"},
      {R"({"type":"RuneIcon","rune_path":"Domination/Electrocute/Electrocute.png"})",
       "ddragon/static/perk-images/Domination_Electrocute_Electrocute.png", StaticService::ddragon,
       "/cdn/img/perk-images/Styles/Domination/Electrocute/Electrocute.png"},
      {R"({"type":"CdRankedMiniCrest","tier":"GOLD"})", "cdragon/ranked-mini-crests/gold.svg",
       StaticService::cdragon,
       "/latest/plugins/rcp-fe-lol-static-assets/global/default/images/ranked-mini-crests/"
       "gold.svg"},
      {R"({"type":"CdChampionTile","champion_id":103,"skin_id":103001})",
       "cdragon/champion-tiles/103_103001.jpg", StaticService::cdragon,
       game_data + "v1/champion-tiles/103/103001.jpg"},
      {R"({"type":"CdGameAsset","path":"/assets/characters/ahri/hud/icons2d/ahri_q.png"})",
       "cdragon/game-asset/assets_characters_ahri_hud_icons2d_ahri_q.png", StaticService::cdragon,
       game_data + "assets/characters/ahri/hud/icons2d/ahri_q.png"},
  };
  // One state serves all the cases, which is what makes the single version check counted at the
  // end meaningful.
  auto state = make_state();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    auto first = get(*state, c.descriptor);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, (root_ / c.file).string());
    EXPECT_EQ(requests(c.path), 1u);

    // The second request goes through the command itself, which wraps the same path in a JSON
    // string. The count below stays at 1, so the stored file answered it.
    auto second = run(dd_get_asset(*state, runtime(), descriptor(c.descriptor)));
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, bj::value(bj::string((root_ / c.file).string())));
    EXPECT_EQ(requests(c.path), 1u);
    EXPECT_EQ(read(root_ / c.file), served(url(c.service, c.path)));
  }
  // One version check for all of them; neither temporary files nor anything else left behind.
  EXPECT_EQ(requests("/api/versions.json"), 1u);
  // The six images and version.txt make seven files; a leftover temporary file would make it
  // eight.
  EXPECT_EQ(files().size(), std::size(cases) + 1);
  EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(Images, CachedImageIsAnsweredWithoutOpeningIt) {
  // Whatever lies at the path answers, unread; the version is still resolved first.
  write(root_ / "ddragon/versioned/item/1001.png", "not even an image");
  // The version is part of answering even though the file is there, so the request list below
  // holds the versions list and no image.
  auto state = make_state();
  auto answer = get(*state, R"({"type":"ItemIcon","item_id":1001})");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (root_ / "ddragon/versioned/item/1001.png").string());
  EXPECT_EQ(requested(), std::vector<std::string>{"/api/versions.json"});
  EXPECT_EQ(read(root_ / "ddragon/versioned/item/1001.png"), "not even an image");
}

TEST_F(Images, VersionFailureFailsTheCallEvenWhenTheImageIsCached) {
  write(root_ / "ddragon/static/splash/Ahri_0.jpg", "splash");
  // The answer is a good status with an empty list, so the failure comes from the content and not
  // from the transport.
  override_path("/api/versions.json", {{"status", 200}, {"body", bj::array{}}});
  // The state starts out with 14.23.1 and the splash has no version in its path, yet the call
  // still asks for the versions list and fails with it.
  auto state = make_state("14.23.1", 2h);
  auto answer = run(
      dd_get_asset(*state, runtime(),
                   descriptor(R"({"type":"ChampionSplash","champion_key":"Ahri","skin_num":0})")));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "DDragon versions list was empty");
  EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_asset", "DDragon versions list was empty"}}));
  EXPECT_EQ(requested(), std::vector<std::string>{"/api/versions.json"});
}

// A CDN that accepts and never answers, with every image cached: the callers that queued behind
// the one version check all take its failure when it times out, rather than each waiting out a
// check of its own in turn. The next call after them asks again.
TEST_F(Images, FailedVersionCheckAnswersEveryCallerThatWaitedForIt) {
  const std::string versions = "/api/versions.json";
  override_path(versions, {{"action", "hang"}});
  auto state = make_state("14.23.1", 2h);
  constexpr auto check_timeout = 1s;
  // The hanging fake accepts the connection, so it is the inactivity limit that ends the check.
  // One second keeps the test short and gives the "1000 ms" in the expected text.
  state->version_check_limits().timeouts = {.connect = 5s, .inactivity = check_timeout};
  constexpr int callers = 10;
  // Sized before any task starts, because each task keeps a reference to its own element and a
  // growing vector would move them.
  std::vector<Result<std::string>> answers(callers, fail("not run"));
  std::vector<net::TaskHandle> tasks;
  for (int icon = 0; icon < callers; ++icon) {
    // Each icon is already stored, so no caller has a download to wait for; the version check is
    // what they all depend on.
    write(versioned_dir(root_) / "profileicon" / (std::to_string(icon) + ".png"), "icon");
    const auto request =
        descriptor(R"({"type":"ProfileIcon","icon_id":)" + std::to_string(icon) + "}");
    tasks.push_back(runtime().spawn(get_into(*state, runtime(), request, answers[icon])));
  }

  // The limit is 10 × 1 s / 2 = 5 s. One shared check ends after about one second and fits, while
  // ten checks in turn would need about ten seconds. The longer wait after it makes sure that no
  // task still writes into the locals when the test goes on.
  EXPECT_TRUE(finish_all(tasks, callers * check_timeout / 2));
  ASSERT_TRUE(finish_all(tasks, 60s));
  const std::string timed_out =
      "Failed to fetch DDragon versions: error sending request for url (" + ddragon_url(versions) +
      "): read timed out after 1000 ms";
  for (const auto& a : answers) {
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), timed_out);
  }
  // Ten callers, one request: nobody started a check of their own after the shared one failed.
  EXPECT_EQ(requests(versions), 1u);

  // Without the override the fake gives its own versions list again. The next call succeeds and
  // brings the count to two, so the failure was not kept for later callers.
  ASSERT_TRUE(fake().control("DELETE", "/override"));
  auto next = get(*state, R"({"type":"ProfileIcon","icon_id":0})");
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(requests(versions), 2u);
}

TEST_F(Images, FailedDownloadStoresNothingIsReportedAndIsTriedAgainNextTime) {
  struct Case {
    std::string name;
    std::string descriptor;
    StaticService service;
    std::string path;
    bj::object answer;  // scripted for the path; empty: the fake's own answer
    std::string error;  // the whole text, or its beginning when it ends in "..."
  };
  const std::string emblem = "/latest/plugins/rcp-fe-lol-shared-components/global/default/";
  // In the expected texts "{url}" stands for the full address of the case, filled in by the loop
  // below. A text ending in "..." is compared as a beginning, because the rest is the transport's
  // own wording.
  const Case cases[] = {
      {"mirror has no such file",
       R"({"type":"CdRankedEmblem","tier":"Wood"})",
       StaticService::cdragon,
       emblem + "wood.png",
       {},
       "Asset fetch returned 404 Not Found: {url}"},
      {"CDN refuses an unknown key",
       R"({"type":"ItemIcon","item_id":1001})",
       StaticService::ddragon,
       "/cdn/14.23.1/img/item/1001.png",
       {{"status", 403}, {"bodyText", "<Error>AccessDenied</Error>"}},
       "Asset fetch returned 403 Forbidden: {url}"},
      {"status without a reason phrase",
       R"({"type":"CdRankedEmblem","tier":"gold"})",
       StaticService::cdragon,
       emblem + "gold.png",
       {{"status", 599}},
       "Asset fetch returned 599 <unknown status code>: {url}"},
      {"connection closed",
       R"({"type":"CdRankedEmblem","tier":"gold"})",
       StaticService::cdragon,
       emblem + "gold.png",
       {{"action", "close"}},
       "Failed to fetch asset {url}: error sending request for url ({url})..."},
      {"body cut short",
       R"({"type":"CdRankedEmblem","tier":"gold"})",
       StaticService::cdragon,
       emblem + "gold.png",
       {{"action", "cut-body"}, {"bodyText", "0123456789"}},
       "Failed to read asset bytes: request or response body error for url ({url})..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Overrides and the log live in the fake and outlast a case. Three cases use the same
    // gold.png, so without both resets one would see the scripted answer or the request count of
    // another.
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    ASSERT_TRUE(fake().control("DELETE", "/log"));
    if (!c.answer.empty()) override_path(c.path, c.answer);
    // Compared with the tree after the failure, directories included, so an empty folder or a
    // temporary file left by the failed call would show.
    const auto before = tree();
    auto state = make_state("14.23.1", 1s);

    auto answer = run(dd_get_asset(*state, runtime(), descriptor(c.descriptor)));
    ASSERT_FALSE(answer);
    std::string expected = c.error;
    // Replaces one placeholder at a time until none is left; the connection-closed text has two of
    // them. The 5 is the length of "{url}".
    for (auto at = expected.find("{url}"); at != std::string::npos; at = expected.find("{url}")) {
      expected.replace(at, 5, url(c.service, c.path));
    }
    if (expected.ends_with("...")) {
      // Cuts off the three dots, which mark the text as a beginning and are not part of the
      // message.
      expected.resize(expected.size() - 3);
      EXPECT_TRUE(answer.error().starts_with(expected)) << answer.error();
    } else {
      EXPECT_EQ(answer.error(), expected);
    }
    EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_asset", answer.error()}}));
    EXPECT_EQ(tree(), before);
    // A connection closed at once may be tried once more on a new one.
    const std::size_t sent = requests(c.path);
    // Cases answered with a status must have sent exactly one request. Those scripted with an
    // action, here "close" and "cut-body", may have sent a second.
    EXPECT_TRUE(sent == 1 || (sent == 2 && c.answer.contains("action"))) << sent;

    // The first case has no scripted answer: the fake's own answer is the 404, so there is nothing
    // to lift and a second try would fail the same way.
    if (c.answer.empty()) continue;
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    // The same state asks again once the fake answers normally. Exactly one more request shows
    // that the failure was not remembered and that the image had not been stored.
    auto again = run(get_asset(*state, runtime(), descriptor(c.descriptor)));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(requests(c.path), sent + 1);
    // Takes the image away again, since the next case may want the same gold.png to be missing.
    // Left in place, it would answer from the cache and the scripted failure would never be met.
    fs::remove(*again);
  }
}

TEST_F(Images, SuccessIsStoredAsItCameWhateverItsTypeOrSize) {
  struct Case {
    std::string name;
    bj::object answer;
    std::string stored;
  };
  // Status 203 counts as success just as 200 does, and neither the empty body nor the HTML type
  // keeps the bytes from being stored.
  const Case cases[] = {
      {"empty body", {{"status", 200}, {"bodyText", ""}}, ""},
      {"not an image",
       {{"status", 203},
        {"bodyText", "<html>maintenance</html>"},
        {"headers", bj::object{{"content-type", "text/html"}}}},
       "<html>maintenance</html>"},
  };
  auto state = make_state();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fake().control("DELETE", "/log"));
    const std::string path = "/cdn/14.23.1/img/profileicon/7.png";
    // Removes what the case before stored, so that this case downloads again. In the first case
    // there is no such file, which fs::remove takes as nothing to do.
    fs::remove(versioned_dir(root_) / "profileicon" / "7.png");
    override_path(path, c.answer);
    auto first = get(*state, R"({"type":"ProfileIcon","icon_id":7})");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(read(*first), c.stored);
    // With the override gone, a new download would bring the fake's own icon. The scripted bytes
    // coming back a second time, with one request in the log, show that the file answered.
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    // From then on the file answers, whatever it holds.
    auto second = get(*state, R"({"type":"ProfileIcon","icon_id":7})");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(read(*second), c.stored);
    EXPECT_EQ(requests(path), 1u);
  }
}

TEST_F(Images, DownloadsAreBoundedByTimeOutsAndABodyLimit) {
  const std::string path = "/cdn/14.23.1/img/profileicon/29.png";
  const std::string address = url(StaticService::ddragon, path);
  // Small enough to reach quickly. The stalled body is 100 bytes, well under the limit of 1024, so
  // it can end by the time-out alone, while the 2000 bytes of the last case go over the limit.
  const DownloadLimits tight{.timeouts = {.connect = 5s, .inactivity = 300ms}, .body_limit = 1024};
  struct Case {
    std::string name;
    bj::object answer;
    std::string error;
  };
  const Case cases[] = {
      {"no answer",
       {{"action", "hang"}},
       "Failed to fetch asset " + address + ": error sending request for url (" + address +
           "): read timed out after 300 ms"},
      {"body stalls",
       {{"action", "stall-body"}, {"bodyText", std::string(100, 'x')}},
       "Failed to read asset bytes: request or response body error for url (" + address +
           "): read timed out after 300 ms"},
      {"body too large",
       {{"status", 200}, {"bodyText", std::string(2000, 'x')}},
       "Failed to read asset bytes: request or response body error for url (" + address +
           "): response body larger than the limit of 1024 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    override_path(path, c.answer);
    // Calls the download directly, because it takes the limits as an argument; the requests made
    // through get_asset name none.
    auto bytes = run(download_asset(client(), address, tight));
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), c.error);
  }
}

// A body that comes a byte a second re-arms the inactivity time-out with each byte; only the
// deadline of the whole download ends it, and the next request for the image downloads it.
TEST_F(Images, ADeadlineEndsATricklingDownloadAndTheNextRequestFetchesIt) {
  // The test below brings its own limits, so this line checks that the program's own set has a
  // deadline for the whole request too.
  EXPECT_TRUE(download_limits.timeouts.request.has_value()) << "downloads have a deadline";
  const std::string path = "/cdn/14.23.1/img/profileicon/29.png";
  const std::string address = url(StaticService::ddragon, path);
  // A byte arrives each second, so the gap never comes near the 3 s of inactivity. The 20 bytes
  // would need about 20 s, and the deadline cuts them off after 4 s. They are also far below the
  // body limit, which leaves the deadline as the one bound that can apply.
  const DownloadLimits short_deadline{.timeouts = {.connect = 5s, .request = 4s, .inactivity = 3s},
                                      .body_limit = 1024};
  // With "times" at 1 the override is used up by the first request, so the later one gets the
  // fake's normal answer.
  override_path(path, {{"action", "trickle"},
                       {"intervalMs", 1000},
                       {"bodyText", std::string(20, 'x')},
                       {"times", 1}});

  auto cut = run(download_asset(client(), address, short_deadline));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "Failed to read asset bytes: request or response body error for url (" +
                             address + "): request timed out after 4000 ms");

  auto state = make_state("14.23.1", 1s);
  auto fetched = get(*state, R"({"type":"ProfileIcon","icon_id":29})");
  ASSERT_TRUE(fetched) << fetched.error();
  // One request for the download cut short and one for the full one; served() below adds a third,
  // so the count comes first.
  EXPECT_EQ(requests(path), 2u);
  EXPECT_EQ(read(*fetched), served(address));
}

TEST_F(Images, WriteFailureIsTheCommandsText) {
  // A plain file at the path of the mirror's directory makes creating any folder below it fail.
  // The download itself works, so the error comes from the store.
  write(cdragon_dir(root_), "a file where the mirror's area belongs");
  auto state = make_state();
  auto answer = run(dd_get_asset(*state, runtime(),
                                 descriptor(R"({"type":"CdChampionIcon","champion_id":103})")));
  ASSERT_FALSE(answer);
  // Just the beginning is fixed; what follows depends on the file system's own error.
  EXPECT_TRUE(answer.error().starts_with("create cache dir: ")) << answer.error();
  EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_asset", answer.error()}}));
}

TEST_F(Images, CachePathThatIsNotUtf8FailsAfterTheDownloadIsStored) {
  // The byte E9 followed by a slash is not valid UTF-8, though it is a legal file name on Linux.
  const fs::path odd = dir_.path() / "caf\xE9" / "dragon_cache";
  write(version_file(odd), "14.23.1");
  // Built by hand because the cache root differs from the fixture's; its version file is written
  // first so that the version is already current.
  DragonStateWrapper state(odd, std::string("14.23.1"), client());
  auto answer = run(
      dd_get_asset(state, runtime(), descriptor(R"({"type":"CdChampionIcon","champion_id":103})")));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Invalid UTF-8 in cache path");
  EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_asset", "Invalid UTF-8 in cache path"}}));
  EXPECT_TRUE(fs::exists(odd / "cdragon/champion-icons/103.png"));
}

TEST_F(Images, FlattenedHostileTextsStayInTheirFileAndTheirAddress) {
  auto state = make_state();
  // The file name keeps the question mark and the hash sign, but the address must not: there they
  // would begin a query and a fragment and cut the path short. They are sent as %3F and %23, and
  // the equals sign as %3D.
  auto answer = get(*state, R"({"type":"ChampionIcon","champion_key":"Ahri?x=1#top"})");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (versioned_dir(root_) / "champion" / "Ahri?x=1#top.png").string());
  EXPECT_EQ(requested(),
            (std::vector<std::string>{"/api/versions.json",
                                      "/cdn/14.23.1/img/champion/Ahri%3Fx%3D1%23top.png"}));
  // The raw string holds JSON escapes, which the parser turns into a real carriage return and line
  // feed. Sent unencoded they would end the request line and start a header; encoded as %0D%0A
  // they stay within the path, and the fake knows no such file.
  auto crlf = get(*state, R"({"type":"CdGameAsset","path":"a\r\nHost: elsewhere.png"})");
  ASSERT_FALSE(crlf);
  EXPECT_TRUE(crlf.error().starts_with("Asset fetch returned 404 Not Found: ")) << crlf.error();
  EXPECT_EQ(requested().back(),
            "/latest/plugins/rcp-be-lol-game-data/global/default/a%0D%0AHost%3A%20elsewhere.png");
  // The whole tree holds just the champion icon and the version. The failed mirror request has not
  // even left a "cdragon" directory.
  EXPECT_EQ(tree(), (std::vector<std::string>{
                        "ddragon/", "ddragon/versioned/", "ddragon/versioned/champion/",
                        "ddragon/versioned/champion/Ahri?x=1#top.png=" + read(*answer),
                        "version.txt=14.23.1"}));
}

// Requests started as tasks at once, and their answers.
struct Burst {
  std::vector<Result<std::string>> answers;
  std::vector<net::TaskHandle> tasks;

  // The answers get their full size before the first task is spawned, since each task writes
  // through a reference to its element. The same request is copied into each task.
  Burst(DragonStateWrapper& state, net::Runtime& runtime, const AssetRequest& request, int n)
      : answers(std::size_t(n), fail("not run")) {
    for (auto& a : answers) tasks.push_back(runtime.spawn(get_into(state, runtime, request, a)));
  }
  // Allows each task up to 60 seconds and stops at the first that takes longer. It has to succeed
  // before the Burst goes away, or a running task would write into freed answers.
  bool finish() {
    for (auto& t : tasks) {
      if (!t.wait_for(60s)) return false;
    }
    return true;
  }
};

TEST_F(Images, RequestsAtTheSameTimeShareOneDownloadAndItsOutcome) {
  const std::string path = "/cdn/14.23.1/img/profileicon/29.png";
  const fs::path file = versioned_dir(root_) / "profileicon" / "29.png";
  const auto request = descriptor(R"({"type":"ProfileIcon","icon_id":29})");
  struct Case {
    std::string name;
    bj::object answer;
    bool stored;
  };
  // A hold without a status gives the fake's normal answer once released; with 404 the same wait
  // ends in a failure. Together they show that waiting requests share errors as well as images.
  const Case cases[] = {
      {"image", {{"action", "hold"}}, true},
      {"not found", {{"action", "hold"}, {"status", 404}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    ASSERT_TRUE(fake().control("DELETE", "/log"));
    // The first case stores this file. If it stayed, the second would be answered from the cache
    // and never reach the held 404.
    fs::remove(file);
    override_path(path, c.answer);
    auto state = make_state("14.23.1", 1s);

    Burst burst(*state, runtime(), request, 6);
    // This proves that one request has reached the fake, not that all six callers are waiting on
    // it; the next wait covers that.
    ASSERT_TRUE(held(path));
    // Every request has joined the download under way before it is let go.
    ASSERT_TRUE(wait_until([&] { return state->image_downloads().sharing(file.native()) == 6; }));
    release();
    ASSERT_TRUE(burst.finish());

    for (const auto& a : burst.answers) {
      if (c.stored) {
        ASSERT_TRUE(a) << a.error();
        EXPECT_EQ(*a, file.string());
      } else {
        ASSERT_FALSE(a);
        EXPECT_EQ(a.error(),
                  "Asset fetch returned 404 Not Found: " + url(StaticService::ddragon, path));
      }
    }
    EXPECT_EQ(requests(path), 1u);
    EXPECT_EQ(fs::exists(file), c.stored);
    // The entry for the file goes away with the download, so a later request starts a new one
    // instead of joining an old outcome.
    EXPECT_EQ(state->image_downloads().sharing(file.native()), 0u);
    // Nothing beside the image: no temporary file of a second write.
    EXPECT_EQ(files().size(), c.stored ? 2u : 1u);
  }
}

TEST_F(Images, SlowDownloadHoldsUpNoOtherCommand) {
  const std::string slow = "/cdn/img/champion/splash/Ahri_0.jpg";
  override_path(slow, {{"action", "hold"}});
  auto state = make_state();
  // Resolves the version up front, so that what follows is held up by the splash alone, if by
  // anything.
  ASSERT_TRUE(run(resolve_version(*state, runtime())));
  Result<std::string> waiting = fail("not run");
  auto task = runtime().spawn(get_into(
      *state, runtime(),
      descriptor(R"({"type":"ChampionSplash","champion_key":"Ahri","skin_num":0})"), waiting));
  ASSERT_TRUE(held(slow));

  // Other images, the queue list and a version check all go through meanwhile.
  auto other = get(*state, R"({"type":"ChampionSplash","champion_key":"Ahri","skin_num":1})");
  ASSERT_TRUE(other) << other.error();
  auto queues = run(dd_get_queues(*state, runtime()));
  ASSERT_TRUE(queues) << queues.error();
  auto update = run(inner_dd_check_update(*state, runtime()));
  ASSERT_TRUE(update) << update.error();
  // Still unfinished after the three other commands returned, so they really overlapped with the
  // held download and did not merely follow it.
  EXPECT_FALSE(task.finished());

  release();
  ASSERT_TRUE(task.wait_for(60s));
  ASSERT_TRUE(waiting) << waiting.error();
  EXPECT_EQ(*waiting, (static_dir(root_) / "splash" / "Ahri_0.jpg").string());
}

class DownloadUnderway : public Images {
 protected:
  // Starts a request whose download the fake holds, runs `meanwhile`, then lets it finish.
  Result<std::string> get_while(DragonStateWrapper& state, std::string_view text,
                                std::string_view path, const std::function<void()>& meanwhile) {
    // Just the first request for the path is held. If the change makes the image be downloaded
    // again from the same path, that second request is answered at once; otherwise it would wait
    // for a release that has already happened.
    override_path(path, {{"action", "hold"}, {"times", 1}});
    Result<std::string> out = fail("not run");
    auto task = runtime().spawn(get_into(state, runtime(), descriptor(text), out));
    // EXPECT and not ASSERT: the function returns a value, and it has to go on to the release and
    // the wait, because the task writes into the local `out`.
    EXPECT_TRUE(held(path));
    meanwhile();
    release();
    EXPECT_TRUE(task.wait_for(60s));
    return out;
  }
};

TEST_F(DownloadUnderway, NewVersionMeanwhileFetchesTheNewVersionsImage) {
  auto state = make_state();
  const std::string old_path = "/cdn/14.23.1/img/profileicon/29.png";
  const std::string new_path = "/cdn/14.24.1/img/profileicon/29.png";
  auto answer = get_while(*state, R"({"type":"ProfileIcon","icon_id":29})", old_path, [&] {
    // The newest version comes first. The update check then finds 14.24.1 against the 14.23.1 that
    // the held download was started for, and returns true.
    set_versions({"14.24.1", "14.23.1"});
    auto changed = run(inner_dd_check_update(*state, runtime()));
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_TRUE(*changed);
  });
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (versioned_dir(root_) / "profileicon" / "29.png").string());
  EXPECT_EQ(read(*answer), served(url(StaticService::ddragon, new_path)));
  // Makes sure that the fake's images differ between the versions; with equal bytes the line above
  // could not tell which one was stored.
  EXPECT_NE(read(*answer), served(url(StaticService::ddragon, old_path)));
  EXPECT_EQ(requests(old_path), 2u);  // the held download and the comparison above
  EXPECT_EQ(requests(new_path), 2u);
  EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(DownloadUnderway, NewVersionMeanwhileKeepsAnUnversionedImage) {
  auto state = make_state();
  const std::string path = "/cdn/img/champion/splash/Ahri_0.jpg";
  auto answer = get_while(*state, R"({"type":"ChampionSplash","champion_key":"Ahri","skin_num":0})",
                          path, [&] {
                            // The splash address has no version in it, so the bytes under way are
                            // just as good after the change. One request is enough, and the image
                            // is still there at the end.
                            set_versions({"14.24.1", "14.23.1"});
                            ASSERT_TRUE(run(inner_dd_check_update(*state, runtime())));
                          });
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(fs::exists(*answer));
  EXPECT_EQ(requests(path), 1u);
}

TEST_F(DownloadUnderway, ClearingMeanwhileStoresIntoTheNewCache) {
  auto state = make_state();
  const std::string splash = "/cdn/img/champion/splash/Ahri_0.jpg";
  auto kept = get_while(*state, R"({"type":"ChampionSplash","champion_key":"Ahri","skin_num":0})",
                        splash, [&] { ASSERT_TRUE(run(inner_dd_clear_cache(*state, runtime()))); });
  ASSERT_TRUE(kept) << kept.error();
  // No version.txt in the list: the clearing removed it, and a splash already downloaded is stored
  // without resolving a version again. The directories are those made anew for the store.
  EXPECT_EQ(tree(),
            (std::vector<std::string>{"ddragon/", "ddragon/static/", "ddragon/static/splash/",
                                      "ddragon/static/splash/Ahri_0.jpg=" + read(*kept)}));

  // A versioned image finds no version after the clearing: it resolves one and downloads again.
  const std::string icon = "/cdn/14.23.1/img/profileicon/29.png";
  auto again = get_while(*state, R"({"type":"ProfileIcon","icon_id":29})", icon,
                         [&] { ASSERT_TRUE(run(inner_dd_clear_cache(*state, runtime()))); });
  ASSERT_TRUE(again) << again.error();
  // The first request was for the cache that was cleared and its bytes are not used; the second
  // came after the version had been resolved again and is the one stored.
  EXPECT_EQ(requests(icon), 2u);
  EXPECT_EQ(read(version_file(root_)), "14.23.1");
  // The five entries are version.txt, the icon, and its directories ddragon/, ddragon/versioned/
  // and ddragon/versioned/profileicon/. The splash stored above is gone with the clearing.
  EXPECT_EQ(tree().size(), 5u);  // version.txt and the icon with its directories
}

// The version check as a task that leaves its result in `out`; what it refers to must outlive the
// task, as with get_into.
boost::asio::awaitable<void> check_into(DragonStateWrapper& state, net::Runtime& runtime,
                                        Result<bool>& out) {
  out = co_await inner_dd_check_update(state, runtime);
}

// The same for the queue list, so that it can run among the images of a burst.
boost::asio::awaitable<void> queues_into(DragonStateWrapper& state, net::Runtime& runtime,
                                         Result<bj::value>& out) {
  out = co_await dd_get_queues(state, runtime);
}

TEST_F(Images, StoresWaitForNoVersionCheckAndNoOtherStore) {
  // Something under way that used to hold every store up, and how the test lets it go.
  struct Holder {
    std::function<void()> let_go;
    // Waits for the held work to end, up to 60 seconds, and says whether it did; it is called
    // after let_go.
    std::function<bool()> finished;
  };
  struct Case {
    std::string name;
    std::function<Holder(DragonStateWrapper&, StoreGate&)> hold;
  };
  // Both results stand outside the loop, because the held tasks write into them and they are
  // judged after the last case.
  Result<bool> check = fail("not run");
  Result<std::string> held_image = fail("not run");
  const Case cases[] = {
      {"a version check the CDN has not answered",
       [&](DragonStateWrapper& state, StoreGate&) {
         override_path("/api/versions.json", {{"action", "hold"}});
         auto task = runtime().spawn(check_into(state, runtime(), check));
         EXPECT_TRUE(held("/api/versions.json"));
         // The task handle is copied into the function, so the test can still wait for the task
         // after hold() has returned.
         return Holder{[] { release(); }, [task] { return task.wait_for(60s); }};
       }},
      {"another image's store",
       [&](DragonStateWrapper& state, StoreGate& gate) {
         // The gate stops the store of icon 7, which is not part of the burst. entered() returning
         // true means that this store is under way before any of the others begins.
         gate.install(state);
         auto task = runtime().spawn(get_into(
             state, runtime(), descriptor(R"({"type":"ProfileIcon","icon_id":7})"), held_image));
         EXPECT_TRUE(gate.entered());
         return Holder{[&gate] { gate.open(); }, [task] { return task.wait_for(60s); }};
       }},
  };
  const std::string burst[] = {
      R"({"type":"ProfileIcon","icon_id":29})",
      R"({"type":"ItemIcon","item_id":1001})",
      R"({"type":"ChampionSplash","champion_key":"Ahri","skin_num":0})",
      R"({"type":"CdChampionIcon","champion_id":103})",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fake().control("DELETE", "/override"));
    // Empties the cache, so that the burst must download and store its four images again in the
    // second case, then puts back the version file that went with it.
    fs::remove_all(root_);
    write(version_file(root_), "14.23.1");
    // Declared before the state and so destroyed after it, as the second case installs the gate
    // into that state.
    StoreGate gate;
    auto state = make_state("14.23.1", 1s);
    const Holder holder = c.hold(*state, gate);

    std::vector<Result<std::string>> answers(std::size(burst), fail("not run"));
    Result<bj::value> queues = fail("not run");
    std::vector<net::TaskHandle> tasks;
    for (std::size_t i = 0; i < std::size(burst); ++i) {
      tasks.push_back(
          runtime().spawn(get_into(*state, runtime(), descriptor(burst[i]), answers[i])));
    }
    tasks.push_back(runtime().spawn(queues_into(*state, runtime(), queues)));
    // All of them are stored and answered while the holder is still under way.
    const bool done_while_held = finish_all(tasks, 10s);
    holder.let_go();
    ASSERT_TRUE(holder.finished());
    ASSERT_TRUE(finish_all(tasks, 60s));
    EXPECT_TRUE(done_while_held);
    for (std::size_t i = 0; i < std::size(burst); ++i) {
      ASSERT_TRUE(answers[i]) << burst[i] << ": " << answers[i].error();
      // The first bytes of the PNG signature, which the fake's image for the .jpg splash begins
      // with too.
      EXPECT_TRUE(read(*answers[i]).starts_with("\x89PNG")) << burst[i];
    }
    ASSERT_TRUE(queues) << queues.error();
  }
  ASSERT_TRUE(check) << check.error();
  // The released check got the fake's normal list, which brings no version newer than 14.23.1, so
  // it reports no change.
  EXPECT_FALSE(*check);
  ASSERT_TRUE(held_image) << held_image.error();
  EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(Images, ChangeDuringAStoreLeavesNoImageOfTheOldCache) {
  const std::string icon = R"({"type":"ProfileIcon","icon_id":29})";
  const std::string splash = R"({"type":"ChampionSplash","champion_key":"Ahri","skin_num":0})";
  const std::string old_icon = "/cdn/14.23.1/img/profileicon/29.png";
  const std::string new_icon = "/cdn/14.24.1/img/profileicon/29.png";
  const std::string splash_path = "/cdn/img/champion/splash/Ahri_0.jpg";
  struct Case {
    std::string name;
    std::string descriptor;
    bool new_version;  // else the cache is cleared
    std::string file;
    std::string source;  // what the file must hold at the end
    std::vector<std::pair<std::string, std::size_t>> downloads;  // per path
    std::string version_file;  // its content at the end, empty: none
  };
  // A versioned image overtaken by a change is downloaded again: from the new version's address
  // after a new version, and a second time from the same address after a clearing. A splash does
  // not depend on the version, so its one download is kept. After a clearing nothing resolves the
  // version for it again, which is why that case expects no version file.
  const Case cases[] = {
      {"new version, versioned image",
       icon,
       true,
       "ddragon/versioned/profileicon/29.png",
       new_icon,
       {{old_icon, 1}, {new_icon, 1}},
       "14.24.1"},
      {"clearing, versioned image",
       icon,
       false,
       "ddragon/versioned/profileicon/29.png",
       old_icon,
       {{old_icon, 2}},
       "14.23.1"},
      {"new version, unversioned image",
       splash,
       true,
       "ddragon/static/splash/Ahri_0.jpg",
       splash_path,
       {{splash_path, 1}},
       "14.24.1"},
      {"clearing, unversioned image",
       splash,
       false,
       "ddragon/static/splash/Ahri_0.jpg",
       splash_path,
       {{splash_path, 1}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fake().control("DELETE", "/log"));
    // Each case starts from a fresh cache, because the one before may have left a new version and
    // the same image behind.
    reset_cache();
    StoreGate gate;
    auto state = make_state();
    gate.install(*state);
    Result<std::string> answer = fail("not run");
    auto request = runtime().spawn(get_into(*state, runtime(), descriptor(c.descriptor), answer));
    // Once the gate is entered the download is complete and its bytes are about to be stored,
    // which is later than in the DownloadUnderway tests, where the answer itself is still missing.
    ASSERT_TRUE(gate.entered());

    // The change runs to its end while the store waits just before its rename.
    EXPECT_TRUE(change_while_held(*state, gate, c.new_version));
    ASSERT_TRUE(request.wait_for(60s));

    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, (root_ / c.file).string());
    // Counted before served() below, which sends one more request to the same address.
    for (const auto& [path, count] : c.downloads) EXPECT_EQ(requests(path), count) << path;
    // The content is part of each entry, so this comparison also tells an image of the old version
    // from one of the new.
    std::vector<std::string> expected{c.file + "=" + served(url(StaticService::ddragon, c.source))};
    if (!c.version_file.empty()) expected.push_back("version.txt=" + c.version_file);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    // Nothing of the old cache is kept beside the new one either.
    std::vector<std::string> beside;
    // Looks at the directory that holds the cache root. An old cache moved aside during the change
    // and not removed would show up here next to dragon_cache.
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      beside.push_back(e.path().filename().string());
    }
    EXPECT_EQ(beside, std::vector<std::string>{"dragon_cache"});
  }
  EXPECT_EQ(reports(), std::vector<Report>{});
}

TEST_F(Images, StoreOvertakenOnEveryTryStoresNothingAndFails) {
  const std::string path = "/cdn/14.23.1/img/profileicon/29.png";
  StoreGate gate;
  auto state = make_state();
  // The gate is to stop three stores, one for each try that the loop below overtakes.
  gate.install(*state, 3);
  Result<bj::value> answer = fail("not run");
  // The lambda captures nothing and gets all it needs as parameters, which are kept in the
  // coroutine. Captures would live in the lambda object, and that is gone at the end of this
  // statement, while the coroutine still runs.
  auto request = runtime().spawn([](DragonStateWrapper& s, net::Runtime& rt,
                                    Result<bj::value>& out) -> boost::asio::awaitable<void> {
    out = co_await dd_get_asset(s, rt, descriptor(R"({"type":"ProfileIcon","icon_id":29})"));
  }(*state, runtime(), answer));
  // Each try downloads the image for the version then current and is overtaken by a clearing
  // just before its rename.
  for (int held = 1; held <= 3; ++held) {
    SCOPED_TRACE(held);
    // The number tells the tries apart: entered(2) waits for the second store to arrive, and so
    // for the first to have been overtaken and the image downloaded again.
    ASSERT_TRUE(gate.entered(held));
    EXPECT_TRUE(change_while_held(*state, gate, false));
  }
  ASSERT_TRUE(request.wait_for(60s));
  ASSERT_FALSE(answer);
  const std::string text = "Failed to store asset " + url(StaticService::ddragon, path) +
                           ": the game-data cache kept changing";
  // After the third overtaken store the command gives up instead of trying for as long as the
  // cache changes. The caller and the report get the same text.
  EXPECT_EQ(answer.error(), text);
  EXPECT_EQ(reports(), (std::vector<Report>{{"dd_get_asset", text}}));
  EXPECT_EQ(requests(path), 3u);
  // Not even version.txt is left: the last clearing removed it, and no further try came to resolve
  // the version and write it.
  EXPECT_EQ(tree(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pravik::dragon::test

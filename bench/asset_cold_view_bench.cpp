// The first view of a champion page on a first run: every image the page asks for at once through
// dd_get_asset, on an empty cache and with no version known yet, against the loopback fake of the
// static-data CDN and mirror. The fake answers the version list slowly and every other request
// after a short delay, as a distant CDN does. Beside it, the floor: the same version check and the
// same downloads, all at once on the same client, with nothing stored. Rounds alternate between
// the two; the medians and their ratio are printed, with the ideal of one version check and one
// image round trip.
// Usage: asset_cold_view_bench <node> <fake.mjs> <work dir>
#include <boost/json/object.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands/dragon/asset_fetch.hpp"
#include "commands/dragon/commands.hpp"
#include "commands/dragon/version.hpp"
#include "json/strict.hpp"
#include "net/runtime.hpp"
#include "support/fake_process.hpp"

namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
namespace dragon = pravik::dragon;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int rounds = 9;
constexpr auto version_delay = 150ms;
constexpr auto request_delay = 25ms;

// What the champion view of Ahri asks for: her square and the matchup squares, her passive and
// abilities, the build's items and summoner spells, both rune trees with the tree pickers, and
// the stat shards.
std::vector<std::string> champion_page() {
  std::vector<std::string> out;
  for (const int id : {103, 238, 134, 157, 1, 99, 25}) {
    out.push_back(R"({"type":"CdChampionIcon","champion_id":)" + std::to_string(id) + "}");
  }
  for (const char* ability : {"passive", "q", "w", "e", "r"}) {
    out.push_back(std::string(R"({"type":"CdGameAsset","path":"/assets/characters/ahri/hud/)") +
                  "icons2d/ahri_" + ability + R"(.png"})");
  }
  for (const int id :
       {1056, 2003, 3340, 3020, 3089, 3157, 6672, 3031, 1001, 3006, 1036, 1055, 3400}) {
    out.push_back(R"({"type":"ItemIcon","item_id":)" + std::to_string(id) + "}");
  }
  for (const char* spell : {"SummonerFlash", "SummonerDot"}) {
    out.push_back(std::string(R"({"type":"SummonerSpell","spell_key":")") + spell + R"("})");
  }
  const std::vector<std::string> runes = {
      "7201_Precision.png",
      "7200_Domination.png",
      "7202_Sorcery.png",
      "7203_Whimsy.png",
      "7204_Resolve.png",
      "Domination/Electrocute/Electrocute.png",
      "Domination/DarkHarvest/DarkHarvest.png",
      "Domination/HailofBlades/HailofBlades.png",
      "Domination/CheapShot/CheapShot.png",
      "Domination/TasteofBlood/TasteofBlood.png",
      "Domination/SuddenImpact/SuddenImpact.png",
      "Domination/SixthSense/SixthSense.png",
      "Domination/GrislyMementos/GrislyMementos.png",
      "Domination/DeepWard/DeepWard.png",
      "Domination/TreasureHunter/TreasureHunter.png",
      "Domination/RelentlessHunter/RelentlessHunter.png",
      "Domination/UltimateHunter/UltimateHunter.png",
      "Sorcery/AxiomArcanist/AxiomArcanist.png",
      "Sorcery/ManaflowBand/ManaflowBand.png",
      "Sorcery/NimbusCloak/NimbusCloak.png",
      "Sorcery/Transcendence/Transcendence.png",
      "Sorcery/Celerity/Celerity.png",
      "Sorcery/AbsoluteFocus/AbsoluteFocus.png",
      "Sorcery/Scorch/Scorch.png",
      "Sorcery/Waterwalking/Waterwalking.png",
      "Sorcery/GatheringStorm/GatheringStorm.png",
  };
  for (const auto& rune : runes) {
    out.push_back(R"({"type":"RuneIcon","rune_path":")" + rune + R"("})");
  }
  for (const char* shard : {"healthscaling", "armor", "magicres", "attackspeed", "cdrscaling",
                            "adaptiveforce", "movementspeed", "healthplus", "tenacity"}) {
    out.push_back(std::string(R"({"type":"CdGameAsset","path":"v1/perk-images/statmods/statmods)") +
                  shard + R"(icon.png"})");
  }
  return out;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

boost::asio::awaitable<void> ask(pravik::DragonStateWrapper& state, pravik::net::Runtime& runtime,
                                 dragon::AssetRequest request, bool& ok) {
  auto answer = co_await dragon::dd_get_asset(state, runtime, std::move(request));
  ok = answer && fs::exists(std::string(answer->as_string()));
  if (!answer) std::cerr << "dd_get_asset: " << answer.error() << "\n";
}

// The page's burst on a fresh cache root, as the setup hook leaves it on a first run.
double program_round(pravik::net::Runtime& runtime, pravik::net::HttpClient client,
                     const fs::path& root, const std::vector<dragon::AssetRequest>& page) {
  fs::create_directories(root);
  pravik::DragonStateWrapper state(root, std::nullopt, std::move(client));
  const auto ok = std::make_unique<bool[]>(page.size());
  std::vector<pravik::net::TaskHandle> tasks;
  const auto start = Clock::now();
  for (std::size_t i = 0; i < page.size(); ++i) {
    tasks.push_back(runtime.spawn(ask(state, runtime, page[i], ok[i])));
  }
  for (auto& t : tasks) {
    if (!t.wait_for(60s)) std::abort();
  }
  const double ms = ms_since(start);
  if (!std::all_of(ok.get(), ok.get() + page.size(), [](bool b) { return b; })) std::abort();
  fs::remove_all(root);
  return ms;
}

boost::asio::awaitable<void> download(pravik::net::HttpClient client, std::string url, bool& ok) {
  auto bytes = co_await dragon::download_asset(std::move(client), std::move(url));
  ok = bytes.has_value();
  if (!bytes) std::cerr << "download: " << bytes.error() << "\n";
}

boost::asio::awaitable<void> latest(pravik::net::HttpClient client,
                                    pravik::Result<std::string>& out) {
  out = co_await dragon::fetch_latest_version(std::move(client));
}

// One version check, then every image's download at once; nothing is written.
double floor_round(pravik::net::Runtime& runtime, const pravik::net::HttpClient& client,
                   const std::vector<dragon::AssetRequest>& page) {
  const auto start = Clock::now();
  pravik::Result<std::string> version = pravik::fail("not run");
  runtime.spawn(latest(client, version)).wait();
  if (!version) std::abort();
  const auto ok = std::make_unique<bool[]>(page.size());
  std::vector<pravik::net::TaskHandle> tasks;
  for (std::size_t i = 0; i < page.size(); ++i) {
    auto url = dragon::remote_url(page[i], *version);
    if (!url) std::abort();
    tasks.push_back(runtime.spawn(download(client, std::move(*url), ok[i])));
  }
  for (auto& t : tasks) {
    if (!t.wait_for(60s)) std::abort();
  }
  const double ms = ms_since(start);
  if (!std::all_of(ok.get(), ok.get() + page.size(), [](bool b) { return b; })) std::abort();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: asset_cold_view_bench <node> <fake.mjs> <work dir>\n";
    return 2;
  }
  const fs::path work = argv[3];
  ::setenv("PRAVIK_NODE", argv[1], 1);
  ::setenv("PRAVIK_FAKE", argv[2], 1);
  auto fake = pravik::test::FakeProcess::start(
      {.kind = "static", .pki_dir = work / "pki", .max_seconds = std::chrono::seconds(300)});
  if (!fake) {
    std::cerr << "the fake static-data hosts did not start: " << fake.error() << "\n";
    return 1;
  }
  const auto& origins = (*fake)->info().at("origins");
  ::setenv("PRAVIK_DDRAGON_ORIGIN", origins.at("ddragon").as_string().c_str(), 1);
  ::setenv("PRAVIK_CDRAGON_ORIGIN", origins.at("cdragon").as_string().c_str(), 1);
  ::setenv("PRAVIK_DOCS_ORIGIN", origins.at("docs").as_string().c_str(), 1);
  // The first override that matches applies: the version list, then everything else.
  const auto delay = [&](const char* path, std::chrono::milliseconds ms, bool prefix) {
    return (*fake)->control(
        "POST", "/override",
        bj::object{{"path", path}, {"prefix", prefix}, {"delayMs", ms.count()}});
  };
  auto ca = (*fake)->read_file("caFile");
  if (!ca || !delay("/api/versions.json", version_delay, false) ||
      !delay("/", request_delay, true)) {
    std::cerr << "the fake could not be set up\n";
    return 1;
  }
  auto client = pravik::net::HttpClient::create({.root_ca_pem = *ca});
  if (!client) {
    std::cerr << "client: " << client.error() << "\n";
    return 1;
  }

  std::vector<dragon::AssetRequest> page;
  for (const auto& text : champion_page()) {
    auto request = pravik::json::parse<dragon::AssetRequest>(text);
    if (!request) {
      std::cerr << text << ": " << request.error() << "\n";
      return 1;
    }
    page.push_back(std::move(*request));
  }

  // Each first run prints its version change on standard output; the figures alone are shown.
  std::fflush(stdout);
  const int shown = ::dup(1);
  const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (shown < 0 || quiet < 0 || ::dup2(quiet, 1) < 0) return 1;

  pravik::net::Runtime runtime;
  const fs::path root = work / "cold_view" / "dragon_cache";
  // One round of each first, so that both find the client's connections as warm.
  (void)program_round(runtime, *client, root, page);
  (void)floor_round(runtime, *client, page);
  std::vector<double> program_ms, floor_ms;
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      program_ms.push_back(program_round(runtime, *client, root, page));
      floor_ms.push_back(floor_round(runtime, *client, page));
    } else {
      floor_ms.push_back(floor_round(runtime, *client, page));
      program_ms.push_back(program_round(runtime, *client, root, page));
    }
  }
  fs::remove_all(root.parent_path());
  std::fflush(stdout);
  if (::dup2(shown, 1) < 0) return 1;

  const double program = median(program_ms);
  const double floor = median(floor_ms);
  const double ideal =
      std::chrono::duration<double, std::milli>(version_delay + request_delay).count();
  std::printf(
      "cold champion page: %zu images through dd_get_asset on an empty cache, first run "
      "(version list %lld ms, every other request %lld ms), %d rounds\n",
      page.size(), static_cast<long long>(version_delay.count()),
      static_cast<long long>(request_delay.count()), rounds);
  std::printf("  dd_get_asset median: %.1f ms\n", program);
  std::printf(
      "  floor median: %.1f ms (the version check, then every download at once, unstored)\n",
      floor);
  std::printf("  ideal: %.1f ms (one version check and one image round trip)\n", ideal);
  std::printf("  ratio dd_get_asset/floor: %.2f\n", program / floor);
  std::printf("  ratio dd_get_asset/ideal: %.2f\n", program / ideal);
  return 0;
}

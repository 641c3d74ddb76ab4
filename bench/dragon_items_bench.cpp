// A cached `dd_get_items` call (version from memory, the cache file read on the blocking pool,
// read strictly as item records, answered as JSON) beside a plain read of the same cache file
// and a parse by Boost.JSON's own parser. Calls alternate between the two so that both see the
// same machine; the medians per call and their ratio are printed.
// Usage: dragon_items_bench <work dir>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/commands.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "commands/dragon/items.hpp"
#include "json/strict.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace {

namespace bj = boost::json;
namespace dragon = pravik::dragon;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int item_count = 700;  // a little more than the CDN's list holds
constexpr int calls = 300;

// Items shaped like the converted CDN list: descriptions with the game's markup.
std::vector<dragon::ItemInfo> items() {
  std::vector<dragon::ItemInfo> out;
  for (int i = 0; i < item_count; ++i) {
    const std::string n = std::to_string(i);
    out.push_back({.id = 1000 + i,
                   .name = "Item " + n,
                   .description = "<mainText><stats><attention>" + n +
                                  "</attention> Attack Damage<br><attention>25%</attention> "
                                  "Critical Strike Chance</stats><br><br><passive>Edge</passive>"
                                  " Attacks deal <physicalDamage>bonus damage</physicalDamage> "
                                  "and grant \"momentum\" for 3 seconds.</mainText>",
                   .plaintext = "Massively enhances critical strikes",
                   .gold_total = 3000 + i,
                   .gold_base = 600,
                   .gold_sell = 2100 + i,
                   .purchasable = i % 7 != 0});
  }
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double time_us(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dragon_items_bench <work dir>\n";
    return 2;
  }
  const fs::path root = fs::path(argv[1]) / "dragon_items_bench" / "dragon_cache";
  const fs::path file = root / dragon::items_file;
  if (auto written = dragon::atomic_write(file, pravik::json::to_text(items())); !written) {
    std::cerr << "cannot write " << file << ": " << written.error() << "\n";
    return 1;
  }
  auto client = pravik::net::HttpClient::create();
  if (!client) {
    std::cerr << client.error() << "\n";
    return 1;
  }
  // Checked just now: the version comes from memory and nothing reaches the network.
  pravik::DragonStateWrapper state(root, "14.23.1", *client);
  state.with_inner([](pravik::DragonState& s) { s.version_check_time = Clock::now(); });
  pravik::net::Runtime runtime;

  std::vector<double> command_us, plain_us;
  for (int i = 0; i < calls; ++i) {
    command_us.push_back(time_us([&] {
      auto answer = runtime.block_on(dragon::dd_get_items(state, runtime));
      if (!answer || answer->as_array().size() != item_count) std::abort();
    }));
    plain_us.push_back(time_us([&] {
      auto value = bj::parse(read_file(file));
      if (value.as_array().size() != item_count) std::abort();
    }));
  }
  const double command = median(command_us);
  const double plain = median(plain_us);
  std::printf("cached item list (%d items, %ju bytes, %d calls each)\n", item_count,
              static_cast<std::uintmax_t>(fs::file_size(file)), calls);
  std::printf("  dd_get_items median: %.1f us\n  read + boost::json::parse median: %.1f us\n",
              command, plain);
  std::printf("  ratio dd_get_items/plain: %.2f\n", command / plain);

  // For scale: the two steps of the call that work on the whole list.
  const std::string text = read_file(file);
  std::vector<double> typed_us, answer_us;
  for (int i = 0; i < calls; ++i) {
    std::vector<dragon::ItemInfo> list;
    typed_us.push_back(time_us([&] {
      auto read = pravik::json::parse<std::vector<dragon::ItemInfo>>(text);
      if (!read) std::abort();
      list = std::move(*read);
    }));
    answer_us.push_back(time_us([&] {
      if (pravik::json::to_value(list).as_array().size() != item_count) std::abort();
    }));
  }
  std::printf("  strict read as item records median: %.1f us\n", median(typed_us));
  std::printf("  answer built as a JSON value median: %.1f us\n", median(answer_us));
  fs::remove_all(root.parent_path());
  return 0;
}

// A cached image through dd_get_asset beside a plain stat() of the same file: what the command
// costs over the one file-system query it cannot avoid. The version is fresh, so no request is
// sent. Rounds alternate between the two so both see the same machine; the medians per call and
// their ratio are printed, for the command with its descriptor already read and with the reading
// of its "asset" argument as the command table does it.
// Usage: asset_cache_bench <work dir>
#include <boost/json/parse.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "commands/dragon/commands.hpp"
#include "lib/command_args.hpp"
#include "net/runtime.hpp"

namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
namespace dragon = pravik::dragon;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 9;
constexpr int per_round = 20000;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ns_per_call(Clock::time_point start, int calls) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

// The command as a page call runs it, descriptor read; the same plus the argument's reading.
boost::asio::awaitable<double> command_round(pravik::DragonStateWrapper& state,
                                             pravik::net::Runtime& runtime,
                                             dragon::AssetRequest request, std::string expected) {
  const auto start = Clock::now();
  for (int i = 0; i < per_round; ++i) {
    auto answer = co_await dragon::dd_get_asset(state, runtime, request);
    if (!answer || answer->as_string() != expected) std::abort();
  }
  co_return ns_per_call(start, per_round);
}

boost::asio::awaitable<double> arguments_round(pravik::DragonStateWrapper& state,
                                               pravik::net::Runtime& runtime, bj::object args,
                                               std::string expected) {
  const auto start = Clock::now();
  for (int i = 0; i < per_round; ++i) {
    auto request = pravik::CommandArgs("dd_get_asset", args).req<dragon::AssetRequest>("asset");
    if (!request) std::abort();
    auto answer = co_await dragon::dd_get_asset(state, runtime, std::move(*request));
    if (!answer || answer->as_string() != expected) std::abort();
  }
  co_return ns_per_call(start, per_round);
}

double stat_round(const fs::path& file) {
  const auto start = Clock::now();
  for (int i = 0; i < per_round; ++i) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) std::abort();
  }
  return ns_per_call(start, per_round);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: asset_cache_bench <work dir>\n";
    return 2;
  }
  const fs::path root = fs::path(argv[1]) / "asset_bench" / "dragon_cache";
  const bj::object args = bj::parse(R"({"asset":{"type":"ProfileIcon","icon_id":29}})").as_object();
  auto request = pravik::CommandArgs("dd_get_asset", args).req<dragon::AssetRequest>("asset");
  auto client = pravik::net::HttpClient::create();
  if (!request || !client) {
    std::cerr << "setup failed\n";
    return 1;
  }
  const fs::path file = dragon::cache_path(*request, root);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "\x89PNG cached icon";

  pravik::net::Runtime runtime;
  pravik::DragonStateWrapper state(root, std::string("14.23.1"), *client);
  state.with_inner([](pravik::DragonState& s) { s.version_check_time = Clock::now(); });

  std::vector<double> command_ns, arguments_ns, stat_ns;
  for (int r = 0; r < rounds; ++r) {
    stat_ns.push_back(stat_round(file));
    command_ns.push_back(runtime.block_on(command_round(state, runtime, *request, file.string())));
    arguments_ns.push_back(runtime.block_on(arguments_round(state, runtime, args, file.string())));
  }
  const double s = median(stat_ns);
  const double c = median(command_ns);
  const double a = median(arguments_ns);
  std::printf("cached dd_get_asset beside stat() of the same file (%d rounds of %d calls each)\n",
              rounds, per_round);
  std::printf("  stat median: %.0f ns per call\n", s);
  std::printf("  dd_get_asset median: %.0f ns per call\n", c);
  std::printf("  dd_get_asset with the argument read: %.0f ns per call\n", a);
  std::printf("  ratio dd_get_asset/stat: %.2f\n", c / s);
  std::printf("  ratio with the argument read/stat: %.2f\n", a / s);
  fs::remove_all(root.parent_path());
  return 0;
}

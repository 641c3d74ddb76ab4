#include "lib/setup.hpp"

#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "common/utf8.hpp"

namespace pravik {
namespace {

std::string trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  auto b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(blanks);
  return std::string(s.substr(b, e - b + 1));
}

std::optional<std::string> read_version(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad() || !utf8::is_valid(text.str())) return std::nullopt;
  return trim(text.str());
}

}  // namespace

Result<CachedVersion> open_dragon_cache(const std::filesystem::path& data_dir) {
  CachedVersion out{data_dir / "dragon_cache", std::nullopt};
  std::error_code ec;
  std::filesystem::create_directories(out.cache_dir, ec);
  if (ec) return fail("failed to create dragon cache dir: " + ec.message());
  out.version = read_version(out.cache_dir / "version.txt");
  if (out.version) {
    std::cout << "DDragon version (cached): " << *out.version << "\n" << std::flush;
  } else {
    std::cout << "DDragon version: not yet resolved (will fetch on first asset request)\n"
              << std::flush;
  }
  return out;
}

Result<void> setup_app(shell::AppHandle& app) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) return fail("failed to resolve app data dir: " + data_dir.error());
  auto cache = open_dragon_cache(*data_dir);
  if (!cache) return std::move(cache).take_error();
  if (auto allowed = app.asset_scope().allow_directory(cache->cache_dir); !allowed) {
    return fail("failed to allow dragon cache in asset protocol scope: " + allowed.error());
  }
  auto window = app.window("main");
  if (!window) return fail("window main not found");
  if (auto styled = window->set_title_bar_style(shell::TitleBarStyle::Overlay); !styled) {
    return fail("failed to set the title bar style: " + styled.error());
  }
  return {};
}

}  // namespace pravik

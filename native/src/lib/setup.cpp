#include "lib/setup.hpp"

#include <iostream>
#include <memory>
#include <system_error>

#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "net/http_client.hpp"

namespace pravik {
Result<CachedVersion> open_dragon_cache(const std::filesystem::path& data_dir) {
  CachedVersion out{dragon::cache_root(data_dir), std::nullopt};
  std::error_code ec;
  std::filesystem::create_directories(out.cache_dir, ec);
  if (ec) return fail("failed to create dragon cache dir: " + ec.message());
  out.version = dragon::read_cached_version(out.cache_dir);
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
  auto http = app.state().get<net::HttpClient>();
  if (!http) return fail("the shared HTTP client is not registered");
  if (auto registered = app.state().manage(
          std::make_shared<DragonStateWrapper>(cache->cache_dir, cache->version, *http));
      !registered) {
    return std::move(registered).take_error();
  }
  auto window = app.window("main");
  if (!window) return fail("window main not found");
  if (auto styled = window->set_title_bar_style(shell::TitleBarStyle::Overlay); !styled) {
    return fail("failed to set the title bar style: " + styled.error());
  }
  return {};
}

}  // namespace pravik

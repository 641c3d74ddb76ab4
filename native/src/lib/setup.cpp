/*
 * Prepares the application before its page is used, stopping at the first step that fails.
 * setup_app() resolves the data directory, opens the image cache in it, and passes the result to
 * setup_rest(), which opens the cache to the asset protocol, registers the dragon state, styles
 * the window and finally starts the League client watcher. Failures travel up as text, and
 * setup_app() marks those that concern the data directory so that setup_error_detail() can show
 * its path.
 */
#include "lib/setup.hpp"

#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/download.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "commands/lcu/lcu_state.hpp"
#include "commands/lcu_ws/ws_task.hpp"
#include "lib/watcher.hpp"
#include "net/http_client.hpp"

namespace pravik {
Result<CachedVersion> open_dragon_cache(const std::filesystem::path& data_dir) {
  CachedVersion out{dragon::cache_root(data_dir), std::nullopt};
  std::error_code ec;
  // A directory that already exists is not an error here, so later starts pass through the same
  // call.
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

namespace {

Result<void> start_watcher(shell::AppHandle& app, net::Runtime& runtime) {
  // The three states must have been registered before setup runs; they are looked up here once and
  // handed to the watcher, which keeps them for its whole life.
  WatcherShared shared{
      .lcu = app.state().get<lcu::LcuState>(),
      .tasks = app.state().get<lcu_ws::WsTaskState>(),
      .champ_select = app.state().get<champ_select::ChampSelectState>(),
      .emit = [app](std::string name,
                    boost::json::value payload) { app.emit(std::move(name), std::move(payload)); },
      .runtime = &runtime,
  };
  if (!shared.lcu || !shared.tasks || !shared.champ_select) {
    return fail("the League client state is not registered");
  }
  try {
    // The thread is detached, so nothing joins it, and it holds the run time by bare pointer. The
    // lambda is mutable so that shared can be moved on into watch_lcu.
    std::thread([shared = std::move(shared)]() mutable {
      watch_lcu(std::move(shared), WatcherOptions{});
    }).detach();
  } catch (const std::system_error& e) {
    return fail(std::string("failed to spawn thread: ") + e.what());
  }
  return {};
}

// Every step after the data directory's.
Result<void> setup_rest(shell::AppHandle& app, net::Runtime& runtime, const CachedVersion& cache) {
  // Images are stored as they were downloaded, so none is larger than a download may be.
  if (auto allowed =
          app.asset_scope().allow_directory(cache.cache_dir, dragon::download_limits.body_limit);
      !allowed) {
    return fail("failed to allow dragon cache in asset protocol scope: " + allowed.error());
  }
  auto http = app.state().get<net::HttpClient>();
  if (!http) return fail("the shared HTTP client is not registered");
  if (auto registered = app.state().manage(
          std::make_shared<DragonStateWrapper>(cache.cache_dir, cache.version, *http));
      !registered) {
    return std::move(registered).take_error();
  }
  // On the blocking pool, not the main thread; writes under way keep their temporaries young,
  // so only what a killed write left is removed.
  runtime.spawn(dragon::remove_stale_temporaries(runtime, cache.cache_dir));
  auto window = app.window("main");
  if (!window) return fail("window main not found");
  if (auto styled = window->set_title_bar_style(shell::TitleBarStyle::Overlay); !styled) {
    return fail("failed to set the title bar style: " + styled.error());
  }
  // Started last: a failure in any step above returns before a watcher thread exists that could
  // use half-prepared state.
  return start_watcher(app, runtime);
}

}  // namespace

std::optional<SetupError> setup_app(shell::AppHandle& app, net::Runtime& runtime) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) {
    return SetupError{.reason = "failed to resolve app data dir: " + data_dir.error(),
                      .data_dir_unusable = true};
  }
  auto cache = open_dragon_cache(*data_dir);
  if (!cache) return SetupError{.reason = cache.error(), .data_dir_unusable = true};
  // data_dir_unusable stays false here, since the directory was already made and opened by this
  // point.
  if (auto done = setup_rest(app, runtime, *cache); !done) return SetupError{done.error()};
  return std::nullopt;
}

std::string setup_error_detail(const SetupError& error,
                               const std::optional<std::filesystem::path>& data_dir) {
  // When the directory could not even be resolved the flag is set but there is no path to show, so
  // the reason stands alone.
  if (!error.data_dir_unusable || !data_dir) return error.reason;
  return "Its data directory cannot be used:\n" + data_dir->string() + "\n\n" + error.reason;
}

}  // namespace pravik

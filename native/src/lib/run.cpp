#include "lib/run.hpp"

#include <openssl/ssl.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "commands/champ_select/champ_select_state.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "commands/lcu/lcu_state.hpp"
#include "commands/lcu_ws/ws_task.hpp"
#include "commands/lolalytics_scraper/api_key.hpp"
#include "commands/riot/proxy_config.hpp"
#include "dist_assets.hpp"
#include "lib/analytics_client.hpp"
#include "lib/app_config.hpp"
#include "lib/crash.hpp"
#include "lib/dispatch.hpp"
#include "lib/settings.hpp"
#include "lib/setup.hpp"
#include "lib/telemetry.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"
#include "shell/app_data_dir.hpp"
#include "shell/application.hpp"
#include "shell/plugins/opener.hpp"
#include "shell/plugins/process.hpp"
#include "shell/plugins/store.hpp"
#include "shell/plugins/updater.hpp"
#include "shell/render_environment.hpp"

namespace pravik {
namespace {

constexpr std::string_view identifier = "com.ostrel.pravik";
constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

[[noreturn]] void fatal(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(101);
}

// OpenSSL 3 sets itself up on first use; asking early only makes a failure show at start.
void install_crypto_provider() {
  (void)OPENSSL_init_ssl(0, nullptr);  // an already initialised library is no error
}

void start_telemetry(const settings::Settings& s, net::Runtime& runtime) {
  auto host = s.get(settings::Name::analytics_host);
  auto key = s.get(settings::Name::analytics_project_key);
  if (!host || !key) return;  // telemetry stays off for the run
  auto http = net::HttpClient::create();
  if (!http) return;
  auto client = make_analytics_client(*host, *key, *http, runtime);
  if (!client) return;
  telemetry::install(telemetry::Telemetry::start(std::move(*client)));
}

struct ContextJob {
  const ContextSettings& settings;
  const shell::AssetTable& assets;
  std::optional<AppContext> context;
};

void* build_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    if (auto built = build_app_context(job->settings, job->assets)) {
      job->context.emplace(std::move(*built));
    }
  } catch (...) {
    job->context.reset();
  }
  return nullptr;
}

// The context is built on a thread with an 8 MiB stack, as the main thread waits.
AppContext build_app_context_on_big_stack(const ContextSettings& settings,
                                          const shell::AssetTable& assets) {
  ContextJob job{settings, assets, std::nullopt};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, context_stack_size) != 0 ||
      pthread_create(&thread, &attr, build_context, &job) != 0) {
    fatal("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.context) fatal("the generated application context panicked during creation");
  return std::move(*job.context);
}

using shell::plugins::OpenerPlugin;
using shell::plugins::ProcessPlugin;
using shell::plugins::StoreService;
using shell::plugins::UpdaterPlugin;

// Store, opener, updater, process, in this order. Returns the store, whose pending writes the end
// of the process flushes.
std::shared_ptr<StoreService> add_plugins(shell::Application& app, const AppContext& context,
                                          const Result<net::HttpClient>& http,
                                          net::Runtime& runtime) {
  auto store = std::make_shared<StoreService>(
      [id = context.package.identifier] { return shell::ensure_app_data_dir(id); },
      std::vector<std::string>{std::string(settings::file_name)});
  (void)app.add_plugin("store", [store](const std::string& name, boost::json::object args,
                                        shell::Responder responder) {
    store->handle(name, std::move(args), std::move(responder));
  });

  auto opener = std::make_shared<OpenerPlugin>(shell::Permissions(context.config.permissions));
  (void)app.add_plugin("opener", [opener](const std::string& name, boost::json::object args,
                                          shell::Responder responder) {
    opener->handle(name, args, std::move(responder));
  });

  // Taken now: once an update has replaced the file, /proc/self/exe names the deleted one.
  auto executable = shell::plugins::current_executable();
  if (http) {
    auto updater = std::make_shared<UpdaterPlugin>(
        context.updater,
        shell::plugins::UpdaterTarget{.current_version = context.package.version,
                                      .executable = executable,
                                      .executable_name = context.package.executable_name},
        *http, runtime);
    (void)app.add_plugin("updater", [updater](const std::string& name, boost::json::object args,
                                              shell::Responder responder) {
      updater->handle(name, std::move(args), std::move(responder));
    });
  } else {
    (void)app.add_plugin("updater", [error = http.error()](const std::string&, boost::json::object,
                                                           shell::Responder responder) {
      responder.reject("the HTTPS client is unavailable: " + error);
    });
  }

  const shell::AppHandle handle = app.handle();
  auto process = std::make_shared<ProcessPlugin>(
      std::move(executable), ProcessPlugin::Hooks{.before_restart = [store] { store->flush(); },
                                                  .quit = [handle] { handle.quit(); }});
  (void)app.add_plugin("process", [process](const std::string& name, boost::json::object args,
                                            shell::Responder responder) {
    process->handle(name, args, std::move(responder));
  });
  return store;
}

}  // namespace

int run() {
  // Before any thread exists: it sets the environment.
  shell::choose_web_view_environment();
  auto data_dir = shell::resolve_app_data_dir(identifier);
  const std::optional<std::filesystem::path> data_dir_path =
      data_dir ? std::optional<std::filesystem::path>(*data_dir) : std::nullopt;
  auto settings = settings::Settings::load_default(data_dir_path);

  install_crypto_provider();
  // A handler that throws is reported like a crashing command; its thread keeps running.
  net::Runtime runtime({.on_exception = [](std::exception_ptr e) { crash::report_exception(e); }});
  start_telemetry(settings, runtime);
  crash::install_hooks();

  const ContextSettings context_settings{
      .analytics_host = settings.get(settings::Name::analytics_host),
      .analytics_project_key = settings.get(settings::Name::analytics_project_key),
      .update_host = settings.get(settings::Name::update_host),
      .update_public_key = settings.get(settings::Name::update_public_key),
  };
  const AppContext context = build_app_context_on_big_stack(context_settings, dist_assets());
  shell::Application app(context.config, context.assets);
  auto http = net::HttpClient::create();
  auto store = add_plugins(app, context, http, runtime);

  lcu::install_root_cert(settings.get(settings::Name::lcu_root_cert));
  auto& state = app.state();
  (void)state.manage(std::make_shared<lcu::LcuState>());
  (void)state.manage(std::make_shared<lcu_ws::WsTaskState>());
  (void)state.manage(std::make_shared<champ_select::ChampSelectState>());
  (void)state.manage(std::make_shared<ProxyConfig>(ProxyConfig{
      settings.get(settings::Name::proxy_base_url), settings.get(settings::Name::proxy_api_key)}));
  (void)state.manage(std::make_shared<PravikApiKey>(PravikApiKey{
      settings.get(settings::Name::stats_api_key), settings.get(settings::Name::stats_base_url)}));
  if (http) (void)state.manage(std::make_shared<net::HttpClient>(*http));

  CommandContext ctx{state, runtime};
  app.on_command(
      [&ctx](const std::string& name, boost::json::object args, shell::Responder responder) {
        if (!dispatch_command(ctx, name, args, responder))
          responder.reject(command_not_found(name));
      });

  app.on_setup([&runtime, &data_dir_path, &context](shell::AppHandle& handle) -> Result<void> {
    auto failed = setup_app(handle, runtime);
    if (!failed) return {};
    crash::report(crash::location(), failed->reason);
    std::fprintf(stderr, "setup failed: %s\n", failed->reason.c_str());
    // Started from the desktop, a player sees no standard error: the reason is shown as well. The
    // window exists, so a display is there.
    (void)handle.show_error(context.package.product_name + " cannot start",
                            setup_error_detail(*failed, data_dir_path));
    std::exit(101);
  });

  int status = 0;
  if (auto done = app.run(); !done) {
    std::fprintf(stderr, "error while running the application: %s\n", done.error().c_str());
    status = 1;
  }
  // The window has closed: what the page changed reaches the disk before the process goes.
  store->flush();
  // The watcher thread and the command tasks never stop by themselves and still use the run time,
  // the state objects and the window's handle, so the process ends here rather than tearing those
  // down under them. Events still queued for telemetry are dropped, as at any exit.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace pravik

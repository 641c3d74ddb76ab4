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
  std::string analytics_origin;
  std::optional<shell::AppConfig> config;
  bool failed = false;
};

void* build_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->config = app_config(job->analytics_origin);
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

// The configuration is built on a thread with an 8 MiB stack, as the main thread waits.
shell::AppConfig build_app_context_on_big_stack(std::string analytics_origin) {
  ContextJob job{std::move(analytics_origin)};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, context_stack_size) != 0 ||
      pthread_create(&thread, &attr, build_context, &job) != 0) {
    fatal("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (job.failed || !job.config)
    fatal("the generated application context panicked during creation");
  return std::move(*job.config);
}

}  // namespace

int run() {
  auto data_dir = shell::resolve_app_data_dir(identifier);
  auto settings = settings::Settings::load_default(
      data_dir ? std::optional<std::filesystem::path>(*data_dir) : std::nullopt);

  install_crypto_provider();
  // A handler that throws is reported like a crashing command; its thread keeps running.
  net::Runtime runtime({.on_exception = [](std::exception_ptr e) { crash::report_exception(e); }});
  start_telemetry(settings, runtime);
  crash::install_hooks();

  auto analytics_origin = settings.get(settings::Name::analytics_host);
  shell::AppConfig config =
      build_app_context_on_big_stack(analytics_origin ? *analytics_origin : std::string());
  shell::Application app(std::move(config), dist_assets());

  lcu::install_root_cert(settings.get(settings::Name::lcu_root_cert));
  auto& state = app.state();
  (void)state.manage(std::make_shared<lcu::LcuState>());
  (void)state.manage(std::make_shared<lcu_ws::WsTaskState>());
  (void)state.manage(std::make_shared<champ_select::ChampSelectState>());
  (void)state.manage(std::make_shared<ProxyConfig>(ProxyConfig{
      settings.get(settings::Name::proxy_base_url), settings.get(settings::Name::proxy_api_key)}));
  (void)state.manage(std::make_shared<PravikApiKey>(PravikApiKey{
      settings.get(settings::Name::stats_api_key), settings.get(settings::Name::stats_base_url)}));
  if (auto http = net::HttpClient::create()) {
    (void)state.manage(std::make_shared<net::HttpClient>(std::move(*http)));
  }

  CommandContext ctx{state, runtime};
  app.on_command(
      [&ctx](const std::string& name, boost::json::object args, shell::Responder responder) {
        if (!dispatch_command(ctx, name, args, responder))
          responder.reject(command_not_found(name));
      });

  app.on_setup([&runtime](shell::AppHandle& handle) -> Result<void> {
    auto done = setup_app(handle, runtime);
    if (!done) {
      crash::report(crash::location(), done.error());
      std::fprintf(stderr, "setup failed: %s\n", done.error().c_str());
      std::exit(101);
    }
    return done;
  });

  int status = 0;
  if (auto done = app.run(); !done) {
    std::fprintf(stderr, "error while running the application: %s\n", done.error().c_str());
    status = 1;
  }
  // The watcher thread and the command tasks never stop by themselves and still use the run time,
  // the state objects and the window's handle, so the process ends here rather than tearing those
  // down under them. Events still queued for telemetry are dropped, as at any exit.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace pravik

// A small program on the real shell with the fixture page, driven by the window tests.
//   shell_fixture_app [--allow <directory>]... [--dev-server <url>]
//   (files of up to 1 MiB served from each allowed directory)
// --dev-server configures it as a development build whose page comes from <url>.
// PRAVIK_FIXTURE_FAIL_SETUP=1 makes its setup hook fail.

#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixture_assets.hpp"
#include "shell/application.hpp"
#include "shell/main_thread.hpp"
#include "shell/render_environment.hpp"

namespace json = boost::json;
using pravik::shell::AppHandle;
using pravik::shell::Responder;
using pravik::shell::Result;

namespace {

// The largest file the fixture's allowed directories serve.
constexpr std::size_t kMaxAssetBytes = 1024 * 1024;

// main puts one of these into the app's state before the run and the "state" command reads it
// back, answering 42 when it is found and -1 when it is not.
struct FixtureMarker {
  int value = 42;
};

pravik::shell::AppConfig fixture_config() {
  pravik::shell::WindowConfig window;
  window.label = "main";
  window.start_page = "index.html";
  window.title_hidden = true;
  window.inner_size = {1080, 720};
  window.min_inner_size = {860, 540};
  window.title_bar_style = pravik::shell::TitleBarStyle::Overlay;
  window.background = {10, 10, 10, 255};
  return {.identifier = "com.ostrel.pravik.fixture",
          .name = "shell fixture",
          .version = "1.2.3",
          .window = window,
          .content_security_policy = pravik::shell::ContentSecurityPolicy({
              {"default-src", "'self'"},
              {"img-src", "'self' asset: data:"},
              {"script-src", "'self'"},
              {"style-src", "'self' 'unsafe-inline'"},
          })};
}

// Unlike the release policy: inline scripts run, connections go only to the page's origin.
pravik::shell::DevServer fixture_dev_server(std::string url) {
  return {.url = std::move(url),
          .content_security_policy = pravik::shell::ContentSecurityPolicy({
              {"default-src", "'self'"},
              {"connect-src", "'self'"},
              {"script-src", "'self' 'unsafe-inline'"},
          })};
}

// The branch taken decides how and on which thread the reply is answered. The arguments and the
// responder come by value so that a branch can move them into a thread that outlives this call.
void handle(const AppHandle& app, const std::string& name, json::object args, Responder reply) {
  if (name == "echo") {
    reply.resolve(std::move(args));
  } else if (name == "echo_async") {
    std::thread([args = std::move(args), reply = std::move(reply)]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // on_main_thread() is evaluated here in the worker, after the sleep, so the answer tells the
      // page how the shell classes this thread.
      reply.resolve(json::object{{"async", true},
                                 {"main_thread", pravik::shell::on_main_thread()},
                                 {"args", std::move(args)}});
    }).detach();
  } else if (name == "answer_later") {
    // Still running when the page that asked goes away.
    const auto* ms = args.if_contains("ms");
    // Only a JSON integer sets the delay: {"ms": 250} waits 250 ms, while a missing ms, "250" or
    // 2.5 gives 0.
    const auto delay = std::chrono::milliseconds(ms && ms->is_int64() ? ms->get_int64() : 0);
    std::thread([delay, reply = std::move(reply)]() mutable {
      std::this_thread::sleep_for(delay);
      reply.resolve("later");
    }).detach();
  } else if (name == "fail") {
    const auto* reason = args.if_contains("reason");
    reply.reject("fixture failure: " +
                 std::string(reason && reason->is_string() ? reason->get_string() : "none"));
  } else if (name == "drop") {
    // The closure owns the responder and its body is empty, so the responder is destroyed with
    // neither resolve nor reject called on it.
    std::thread([reply = std::move(reply)] {}).detach();
  } else if (name == "state") {
    auto marker = app.state().get<FixtureMarker>();
    reply.resolve(marker ? marker->value : -1);
  } else if (name == "emit_from_worker") {
    const std::string event = args.contains("event") && args.at("event").is_string()
                                  ? std::string(args.at("event").get_string())
                                  : "fixture:event";
    json::value payload = args.contains("payload") ? args.at("payload") : json::value();
    // The thread takes copies because it may run after this call has returned. Nothing orders the
    // emit against the reply below, so the page cannot count on either coming first.
    std::thread([app, event, payload] { app.emit(event, payload); }).detach();
    reply.resolve(true);
  } else {
    reply.reject("unknown command: " + name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // This sets environment variables, so it runs before the Application is built and before a
  // command can start a thread.
  pravik::shell::choose_web_view_environment();
  std::vector<std::string> allowed;
  auto config = fixture_config();
  // The bound i + 1 < argc guarantees a value after a flag, and ++i consumes it: in "--allow /a
  // --dev-server U", i = 1 takes /a and i = 3 takes U. A flag in last place has no value and is
  // skipped, as are unknown arguments.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--allow") == 0) {
      allowed.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--dev-server") == 0) {
      config.dev_server = fixture_dev_server(argv[++i]);
    }
  }

  pravik::shell::Application app(std::move(config), pravik::test::fixture_assets());
  if (auto registered = app.state().emplace<FixtureMarker>(); !registered) {
    std::fprintf(stderr, "%s\n", registered.error().c_str());
    return 1;
  }
  AppHandle handle = app.handle();
  app.on_command([handle](const std::string& name, json::object args, Responder reply) {
    ::handle(handle, name, std::move(args), std::move(reply));
  });
  // The hook returns at its first failure, so the steps after it do not run. It holds its own copy
  // of the directory list.
  app.on_setup([allowed](AppHandle& app) -> Result<void> {
    // Only the first character counts: "1" and "10" refuse the setup, "0" and an empty value do
    // not.
    if (const char* fail = std::getenv("PRAVIK_FIXTURE_FAIL_SETUP"); fail && fail[0] == '1') {
      return pravik::shell::fail("fixture setup refused");
    }
    if (!pravik::shell::on_main_thread()) return pravik::shell::fail("setup off the main thread");
    auto data = app.app_data_dir();
    if (!data) return pravik::shell::Error{data.error()};
    for (const auto& dir : allowed) {
      if (auto done = app.asset_scope().allow_directory(dir, kMaxAssetBytes); !done) return done;
    }
    auto window = app.window("main");
    if (!window) return pravik::shell::fail("no window main");
    return window->set_title_bar_style(pravik::shell::TitleBarStyle::Overlay);
  });
  // Status 3 marks a failed run, apart from the 1 for a marker that could not be registered.
  if (auto done = app.run(); !done) {
    std::fprintf(stderr, "shell fixture: %s\n", done.error().c_str());
    return 3;
  }
  return 0;
}

/*
 * Ties configuration, command routing and one web window into an application that runs on the GTK
 * main loop. The application and its handles share one Core, whose window pointer is set only
 * while run() is active. Work from other threads is posted to the main loop, and the posted tasks
 * hold the Core and test that pointer when they run. Calls that need the window at once fail off
 * the main thread instead.
 */
#include "shell/application.hpp"

#include <boost/json/serialize.hpp>
#include <cstdlib>
#include <cstring>

#include "shell/app_data_dir.hpp"
#include "shell/builtin_commands.hpp"
#include "shell/compat.hpp"
#include "shell/core.hpp"
#include "shell/desktop_identity.hpp"
#include "shell/main_thread.hpp"
#include "shell/message_dialog.hpp"
#include "shell/page_origin.hpp"
#include "shell/web_window.hpp"

namespace pravik::shell {
namespace {

bool automation_requested() {
  const char* value = std::getenv("PRAVIK_AUTOMATION");
  return value && std::strcmp(value, "1") == 0;
}

// Owns the default main context for the lifetime of run(), so that on_main_thread() holds
// during setup too, before the loop itself acquires it.
class MainContextOwnership {
 public:
  // Acquiring fails when another thread owns the context; the result is kept so that the
  // destructor releases only what was acquired.
  MainContextOwnership() : owned_(g_main_context_acquire(g_main_context_default()) != FALSE) {}
  ~MainContextOwnership() {
    if (owned_) g_main_context_release(g_main_context_default());
  }
  MainContextOwnership(const MainContextOwnership&) = delete;
  MainContextOwnership& operator=(const MainContextOwnership&) = delete;
  bool owned() const { return owned_; }

 private:
  bool owned_;
};

}  // namespace

Result<void> WindowHandle::set_title_bar_style(TitleBarStyle style) const {
  // The thread is checked first because run() sets and clears the window pointer on the main
  // thread without a lock.
  if (!on_main_thread()) return fail("window " + label_ + " is used off the main thread");
  // A handle may outlive its window, so the label is compared again on each use.
  if (!core_->window || core_->window->label() != label_) return fail("no window " + label_);
  core_->window->set_title_bar_style(style);
  return {};
}

StateRegistry& AppHandle::state() const {
  return core_->state;
}

AssetScope& AppHandle::asset_scope() const {
  return core_->scope;
}

Result<std::filesystem::path> AppHandle::app_data_dir() const {
  return ensure_app_data_dir(core_->config.identifier);
}

std::optional<WindowHandle> AppHandle::window(std::string_view label) const {
  if (!on_main_thread() || !core_->window || core_->window->label() != label) return std::nullopt;
  return WindowHandle(core_, std::string(label));
}

void AppHandle::emit(std::string name, boost::json::value payload) const {
  // Events may come in bursts (a champion select sends several a second): batched, so that a
  // burst wakes the main loop once per frame rather than once per event.
  post_to_main_batched(
      [core = core_, name = std::move(name), payload = boost::json::serialize(payload)] {
        if (core->window) core->window->emit(name, payload);
      });
}

void AppHandle::run_on_main_thread(std::function<void()> task) const {
  post_to_main(std::move(task));
}

void AppHandle::quit() const {
  post_to_main([core = core_] {
    if (core->window) core->window->close();
  });
}

Result<void> AppHandle::show_error(const std::string& message, const std::string& detail) const {
  // run() sets the window pointer after GTK is initialised, so a null one also rules out showing a
  // dialog too early.
  if (!on_main_thread() || !core_->window) return fail("no window to show a message beside");
  run_error_dialog(core_->config.name, message, detail, core_->config.window_icon);
  return {};
}

Application::Application(AppConfig config, const AssetTable& assets)
    : core_(std::make_shared<Core>(std::move(config), assets)) {
  core_->router.set_permissions(Permissions(core_->config.permissions));
  add_builtin_commands(*core_);
}

Application::~Application() = default;

StateRegistry& Application::state() {
  return core_->state;
}

AssetScope& Application::asset_scope() {
  return core_->scope;
}

AppHandle Application::handle() const {
  return AppHandle(core_);
}

void Application::on_command(CommandHandler handler) {
  core_->router.set_handler(std::move(handler));
}

Result<void> Application::add_plugin(std::string name, CommandHandler handler) {
  return core_->router.add_plugin(std::move(name), std::move(handler));
}

void Application::on_setup(SetupHook hook) {
  core_->setup = std::move(hook);
}

// The order matters: the context is owned before anything relies on being on the main thread, GTK
// is ready before the window is built, and setup finishes before the page loads. A failure at any
// of these steps returns before the loop starts.
Result<void> Application::run() {
  MainContextOwnership ownership;
  if (!ownership.owned()) return fail("the main context is owned by another thread");
  if (core_->config.dev_server && !http_origin(core_->config.dev_server->url)) {
    return fail("the development server URL is no http origin: " + core_->config.dev_server->url);
  }
  set_program_name(core_->config.identifier);
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");

  WebWindow window(core_, automation_requested());
  core_->window = &window;
  // Declared after `window` and so destroyed before it: each way out, a failed setup included,
  // clears the pointer before the window dies. Tasks that run later then find null.
  struct Detach {
    Core& core;
    ~Detach() { core.window = nullptr; }
  } detach{*core_};

  if (core_->setup) {
    AppHandle app = handle();
    // The window pointer is already set, so the hook can reach the window through its handle. An
    // error leaves with the window never shown by run().
    if (auto done = core_->setup(app); !done) return done;
  }
  window.load_start_page();
  window.show();
  // Blocks until the loop is told to quit.
  gtk_main();
  return {};
}

}  // namespace pravik::shell

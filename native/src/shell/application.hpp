#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_config.hpp"
#include "shell/asset_scope.hpp"
#include "shell/asset_table.hpp"
#include "shell/command_router.hpp"
#include "shell/permissions.hpp"
#include "shell/result.hpp"
#include "shell/state_registry.hpp"

namespace pravik::shell {

struct Core;

struct AppConfig {
  std::string identifier;  // names the application data directory, e.g. "com.example.app"
  std::string name;        // shown to WebDriver sessions
  std::string version;     // "major.minor.patch"
  WindowConfig window;
  ContentSecurityPolicy content_security_policy;  // sent with every HTML response
  PermissionGrant permissions;      // the shell and plug-in commands the page may call
  boost::json::object page_config;  // the page reads it as window.__PRAVIK__.config
  WindowIcon window_icon;           // none when empty
  // Only a development build sets it: the page then comes from this server, not the embedded
  // files.
  std::optional<DevServer> dev_server;
};

// A window of the application. Only valid on the main thread, while the application runs.
class WindowHandle {
 public:
  const std::string& label() const { return label_; }
  Result<void> set_title_bar_style(TitleBarStyle style) const;

 private:
  friend class AppHandle;
  WindowHandle(std::shared_ptr<Core> core, std::string label)
      : core_(std::move(core)), label_(std::move(label)) {}
  std::shared_ptr<Core> core_;
  std::string label_;
};

// What the setup hook and long-lived threads get of the application. Cheap to copy; every member
// except window() may be used from any thread.
class AppHandle {
 public:
  StateRegistry& state() const;
  AssetScope& asset_scope() const;
  // The application data directory, created 0700 (with parents) on demand.
  Result<std::filesystem::path> app_data_dir() const;
  // Main thread only; nothing when no window has that label.
  std::optional<WindowHandle> window(std::string_view label) const;
  // Sends an event to the page's listen(name) handlers; delivered on the main thread, in order,
  // within batch_interval, and only while the window shows the application's own page.
  void emit(std::string name, boost::json::value payload) const;
  void run_on_main_thread(std::function<void()> task) const;
  // Closes the window from any thread, which ends run().
  void quit() const;
  // Main thread only, while run() runs: shows a native message with a Close button, apart from the
  // window, and returns once the user has closed it.
  Result<void> show_error(const std::string& message, const std::string& detail) const;

 private:
  friend class Application;
  explicit AppHandle(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

// Runs once on the main thread when the window exists, before any page command is delivered.
// An error ends run() with that error.
using SetupHook = std::function<Result<void>(AppHandle&)>;

// One window with an embedded web view showing the page of an embedded asset table.
class Application {
 public:
  Application(AppConfig config, const AssetTable& assets);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  StateRegistry& state();
  AssetScope& asset_scope();
  AppHandle handle() const;

  void on_command(CommandHandler handler);
  // Calls named "plugin:<name>|<command>" go to `handler` with the command part as the name, once
  // the permissions of the configuration grant them. The shell itself provides "app" and
  // "window".
  Result<void> add_plugin(std::string name, CommandHandler handler);
  void on_setup(SetupHook hook);

  // Opens the window, runs the setup hook, shows the page and runs the event loop on the calling
  // thread until the window closes. WebDriver automation is allowed when the environment has
  // PRAVIK_AUTOMATION=1.
  Result<void> run();

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace pravik::shell

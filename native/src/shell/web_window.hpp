#pragma once
// Internal to the shell: the one GTK window with its web view, the command bridge's native end,
// navigation policy, WebDriver automation, and the page loaded again when its web process dies.
// Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/compat.hpp"
#include "shell/core.hpp"
#include "shell/restart_budget.hpp"

namespace pravik::shell {

class WebWindow {
 public:
  WebWindow(std::shared_ptr<Core> core, bool automation);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;
  WebWindow(WebWindow&&) = delete;
  WebWindow& operator=(WebWindow&&) = delete;

  const std::string& label() const { return core_->config.window.label; }
  void load_start_page();
  void show();
  void set_title_bar_style(TitleBarStyle style);
  void minimize();
  void toggle_maximize();
  bool is_maximized() const;
  // Like the user closing it: the window goes and the event loop ends.
  void close();
  // Starts a window move with the pointer as it is now (its first button held).
  void start_dragging();
  void emit(const std::string& name, const std::string& payload_json);
  bool shows_own_page() const;

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_reload(gpointer self);

  void connect(gpointer instance, const char* signal, GCallback callback);
  void handle_message(JSCValue* message, WebKitScriptMessageReply* reply);
  // In place of the page for good: why it is gone, and a button that closes the program.
  void show_page_lost(const char* reason);

  std::shared_ptr<Core> core_;
  // The origin whose HTML documents get the bridge and may be navigated to.
  const std::string own_origin_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* titlebar_ =
      nullptr;  // holder: empty for Overlay/Transparent, a header bar for Visible
  GtkCssProvider* css_ = nullptr;
  bool destroyed_ = false;
  bool closing_ = false;  // the program's own close has begun: an ending web process is expected
  // False from the death of the web process until a page commits in a new one, so that no event
  // is sent into the void.
  bool page_running_ = true;
  guint reload_source_ = 0;
  RestartBudget restarts_;
  std::vector<std::pair<gpointer, gulong>> signals_;
};

}  // namespace pravik::shell

#include "shell/web_window.hpp"

#include <boost/json/serialize.hpp>
#include <cstdio>
#include <string_view>

#include "shell/bridge_script.hpp"
#include "shell/desktop_identity.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_origin.hpp"
#include "shell/uri_schemes.hpp"

namespace pravik::shell {
namespace {

// The pending native end of one page call. Created and destroyed on the main thread only.
struct PendingReply {
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  void send(const CommandResult& result) const {
    if (result) {
      const std::string text = boost::json::serialize(*result);
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply, result.error().c_str());
    }
  }

  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

Responder make_responder(std::shared_ptr<PendingReply> pending) {
  return Responder([pending = std::move(pending)](CommandResult result) mutable {
    if (on_main_thread()) {
      pending->send(result);
      pending.reset();
      return;
    }
    // Moved into the task so that the last reference, and the unref of the WebKit objects,
    // goes away on the main thread.
    post_to_main(
        [pending = std::move(pending), result = std::move(result)] { pending->send(result); });
  });
}

std::string css_colour(const Rgba& c) {
  char text[64];
  std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.4f)", c.red, c.green, c.blue, c.alpha / 255.0);
  return text;
}

bool is_dark(const Rgba& c) {
  return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue < 0.5 * 255;
}

// Text that reads on `background`.
std::string text_colour_on(const Rgba& background) {
  return is_dark(background) ? "rgba(255,255,255,0.9)" : "rgba(0,0,0,0.85)";
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "the web process crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "the web process exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "the web process was terminated";
  }
  return "the web process ended";
}

}  // namespace

WebWindow::WebWindow(std::shared_ptr<Core> core, bool automation)
    : core_(std::move(core)),
      own_origin_(core_->config.dev_server
                      ? http_origin(core_->config.dev_server->url).value_or(std::string())
                      : std::string(kPageOrigin)) {
  const WindowConfig& config = core_->config.window;

  context_ = webkit_web_context_new();
  register_uri_schemes(context_, core_);
  if (automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    connect(context_, "automation-started", G_CALLBACK(on_automation_started));
  }

  content_ = webkit_user_content_manager_new();
  const std::string bridge = bridge_script(core_->config.page_config);
  WebKitUserScript* script =
      webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  compat::register_reply_handler(content_, kMessageHandlerName);
  connect(content_, compat::reply_signal(), G_CALLBACK(on_message));

  // A development server's page is no page the shell serves, so its policy comes with the view.
  const std::string dev_policy =
      core_->config.dev_server ? core_->config.dev_server->content_security_policy.header_value()
                               : std::string();
  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
      "is-controlled-by-automation", automation ? TRUE : FALSE, "default-content-security-policy",
      dev_policy.empty() ? nullptr : dev_policy.c_str(), nullptr));
  g_object_ref_sink(view_);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, config.developer_tools ? TRUE : FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  // Compositing on: only the compositor draws the backdrop blur of the page's glass surfaces;
  // without it they are plain translucent panes with whatever lies behind them sharp.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  // Full collections of the page's heap when the engine's own timers and limits ask for them, not
  // held back for spare time after a rendering update: with that, a page at rest in the lobby
  // kept several times its live heap (25-120 MiB for 15-25 live) between champion selects, and
  // the web process grew faster over many of them.
  compat::set_feature(settings, "OpportunisticSweepingAndGarbageCollection", false);
  const GdkRGBA background{config.background.red / 255.0, config.background.green / 255.0,
                           config.background.blue / 255.0, config.background.alpha / 255.0};
  webkit_web_view_set_background_color(view_, &background);
  connect(view_, "decide-policy", G_CALLBACK(on_decide_policy));
  connect(view_, "create", G_CALLBACK(on_create));
  connect(view_, "close", G_CALLBACK(on_close));
  connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated));
  connect(view_, "load-changed", G_CALLBACK(on_load_changed));

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref(window_);
  set_window_icon(GTK_WINDOW(window_), core_->config.window_icon);
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), config.inner_size.width,
                              config.inner_size.height);
  if (config.min_inner_size.width > 0 || config.min_inner_size.height > 0) {
    gtk_widget_set_size_request(GTK_WIDGET(view_), config.min_inner_size.width,
                                config.min_inner_size.height);
  }

  css_ = gtk_css_provider_new();
  const std::string css =
      "window.pravik-window { background-color: " + css_colour(config.background) +
      "; }\n"
      // Without a compositing window manager the theme draws the resize frame around the window
      // solid and light; it keeps its width (the window is resized there) in the window's colour.
      "window.pravik-window.solid-csd decoration { background: " +
      css_colour(config.background) + "; border-color: " + css_colour(config.background) +
      "; box-shadow: none; }\n"
      ".pravik-titlebar { min-height: 0; padding: 0; margin: 0; border: none; "
      "background: none; box-shadow: none; }\n"
      ".pravik-page-lost > label { color: " +
      text_colour_on(config.background) +
      "; }\n"
      ".pravik-page-lost .heading { font-size: 1.4em; font-weight: bold; }\n";
  gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_class(gtk_widget_get_style_context(window_), "pravik-window");

  // The title bar slot is filled once, before the window is realised; later style changes only
  // change what the holder contains.
  titlebar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titlebar_), "pravik-titlebar");
  gtk_window_set_titlebar(GTK_WINDOW(window_), titlebar_);
  set_title_bar_style(config.title_bar_style);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  connect(window_, "destroy", G_CALLBACK(on_destroy));
}

WebWindow::~WebWindow() {
  // A destroyed window has already dropped the handlers of itself and of its web view.
  for (auto& [instance, id] : signals_) {
    if (g_signal_handler_is_connected(instance, id)) g_signal_handler_disconnect(instance, id);
  }
  signals_.clear();
  if (reload_source_ != 0) g_source_remove(reload_source_);
  if (!destroyed_) gtk_widget_destroy(window_);
  g_object_unref(window_);
  g_object_unref(view_);
  g_object_unref(content_);
  g_object_unref(context_);
  gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_));
  g_object_unref(css_);
}

void WebWindow::connect(gpointer instance, const char* signal, GCallback callback) {
  signals_.emplace_back(instance, g_signal_connect(instance, signal, callback, this));
}

void WebWindow::load_start_page() {
  if (core_->config.dev_server) {
    webkit_web_view_load_uri(view_, core_->config.dev_server->url.c_str());
    return;
  }
  std::string start = core_->config.window.start_page;
  if (!start.starts_with('/')) start.insert(0, "/");
  webkit_web_view_load_uri(view_, (std::string(kPageOrigin) + start).c_str());
}

void WebWindow::show() {
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void WebWindow::minimize() {
  gtk_window_iconify(GTK_WINDOW(window_));
}

void WebWindow::toggle_maximize() {
  if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  } else {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
}

bool WebWindow::is_maximized() const {
  return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
}

void WebWindow::close() {
  closing_ = true;
  if (!destroyed_) gtk_window_close(GTK_WINDOW(window_));
}

void WebWindow::start_dragging() {
  // The page asks on a mousedown, so the button is still held; the window manager takes over.
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (!pointer) return;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window_), GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

void WebWindow::set_title_bar_style(TitleBarStyle style) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(titlebar_));
  for (GList* child = children; child; child = child->next) {
    gtk_widget_destroy(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  if (style == TitleBarStyle::Visible) {
    const WindowConfig& config = core_->config.window;
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    if (!config.title_hidden) gtk_header_bar_set_title(GTK_HEADER_BAR(bar), config.title.c_str());
    gtk_widget_set_hexpand(bar, TRUE);
    gtk_box_pack_start(GTK_BOX(titlebar_), bar, TRUE, TRUE, 0);
    gtk_widget_show(bar);
  }
}

// A page of the application's own origin (the development server's in a development build), and an
// HTML one: any other file of the page (an SVG, a script) opened as a document is no page and gets
// neither commands nor events.
bool WebWindow::shows_own_page() const {
  const char* uri = webkit_web_view_get_uri(view_);
  if (!uri || !in_origin(uri, own_origin_)) return false;
  WebKitWebResource* main = webkit_web_view_get_main_resource(view_);
  WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
  const char* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
  return type && std::string_view(type) == "text/html";
}

void WebWindow::emit(const std::string& name, const std::string& payload_json) {
  if (!page_running_ || !shows_own_page()) return;
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", name.c_str());
  g_variant_dict_insert(&arguments, "payload", "s", payload_json.c_str());
  // Name and payload arrive as arguments, never as script text. No callback: a page that is
  // reloading or gone misses the event, and without one WebKit never turns the script's result
  // into a value here, which on an idle window cost more than the script itself.
  compat::call_function(
      view_,
      "const bridge = window.__PRAVIK__; if (bridge) bridge.__emit(name, JSON.parse(payload));",
      g_variant_dict_end(&arguments), nullptr, nullptr);
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<WebWindow*>(self)->handle_message(message, reply);
  return TRUE;
}

void WebWindow::handle_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  Responder responder = make_responder(std::move(pending));
  if (!shows_own_page()) {
    responder.reject("commands are accepted only from the application's own page");
    return;
  }
  if (!jsc_value_is_string(message)) {
    responder.reject("malformed command message");
    return;
  }
  char* text = jsc_value_to_string(message);
  auto invocation = parse_invocation(text);
  g_free(text);
  if (!invocation) {
    responder.reject(invocation.error());
    return;
  }
  core_->router.dispatch(std::move(*invocation), std::move(responder),
                         Caller{.window_label = label(), .own_origin = true});
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && navigation_allowed(uri, static_cast<WebWindow*>(self)->own_origin_)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // Nothing the view cannot show is downloaded.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // no second window, ever
}

void WebWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->core_->config.name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(self->core_->config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major),
                                      static_cast<guint64>(minor), static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // Not kept in signals_: the session belongs to the context and ends with it.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automation_view), self);
}

WebKitWebView* WebWindow::on_create_automation_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<WebWindow*>(self)->view_;
}

// window.close() from the page, or a WebDriver session closing its window, ends the application.
void WebWindow::on_close(WebKitWebView*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  self->closing_ = true;
  if (!self->destroyed_) gtk_widget_destroy(self->window_);
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  self->destroyed_ = true;
  self->closing_ = true;
  gtk_main_quit();
}

// A web process that dies (a crash, the kernel's out-of-memory killer) leaves the window with its
// last picture and nothing behind it. The page is loaded again as at launch: it reads its stores
// and the live state from the native side, which goes on untouched. A command the dead page was
// waiting for still answers its own call, which WebKit drops with the old process.
void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Once given up, the view is out of the window and stays so.
  if (self->closing_ || !gtk_widget_get_parent(GTK_WIDGET(self->view_))) return;
  self->page_running_ = false;
  const char* why = termination_reason(reason);
  if (!self->restarts_.allow(RestartBudget::Clock::now())) {
    std::fprintf(stderr, "[shell] the page stopped again (%s): it is not loaded again\n", why);
    self->show_page_lost(why);
    return;
  }
  std::fprintf(stderr, "[shell] the page stopped (%s): loading it again\n", why);
  // Not from inside WebKit's own handling of the ending.
  if (self->reload_source_ == 0) self->reload_source_ = g_idle_add(on_reload, self);
}

gboolean WebWindow::on_reload(gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  self->reload_source_ = 0;
  if (!self->closing_) self->load_start_page();
  return G_SOURCE_REMOVE;
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebWindow*>(data)->page_running_ = true;
}

void WebWindow::show_page_lost(const char* reason) {
  const std::string& name = core_->config.name;
  gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));  // still held by view_

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "pravik-page-lost");
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  gtk_container_set_border_width(GTK_CONTAINER(box), 32);

  GtkWidget* heading = gtk_label_new((name + " cannot show its page").c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(heading), "heading");
  const std::string text =
      "The page kept stopping, so it is not loaded again.\nThe web engine says: " +
      std::string(reason) + ".";
  GtkWidget* detail = gtk_label_new(text.c_str());
  gtk_label_set_justify(GTK_LABEL(detail), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(detail), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(detail), 60);
  GtkWidget* button = gtk_button_new_with_label(("Close " + name).c_str());
  gtk_widget_set_halign(button, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(button, 12);
  // Not in signals_: the button goes with the window, which goes before this object.
  g_signal_connect(
      button, "clicked",
      G_CALLBACK(+[](GtkButton*, gpointer data) { static_cast<WebWindow*>(data)->close(); }), this);

  gtk_box_pack_start(GTK_BOX(box), heading, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), detail, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  // The page's own title bar went with it: the system's lets the window be moved and closed, in
  // the theme's dark variant on a dark window. Nothing but this message is drawn by GTK.
  if (is_dark(core_->config.window.background)) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  }
  set_title_bar_style(TitleBarStyle::Visible);
  gtk_widget_show_all(box);
  gtk_widget_grab_focus(button);
}

}  // namespace pravik::shell

#pragma once
// Every GTK and WebKitGTK version check of the shell lives here.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#if !GTK_CHECK_VERSION(3, 24, 0)
#error "GTK 3.24 or newer is needed"
#endif

// Script-message replies, call_async_javascript_function and URI scheme responses with headers.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer (webkit2gtk-4.1) is needed"
#endif

namespace pravik::shell::compat {

inline bool register_reply_handler(WebKitUserContentManager* manager, const char* name) {
  return webkit_user_content_manager_register_script_message_handler_with_reply(manager, name,
                                                                                nullptr) != FALSE;
}

inline const char* reply_signal() {
  return "script-message-with-reply-received::pravik";
}

inline void call_function(WebKitWebView* view, const char* body, GVariant* arguments,
                          GAsyncReadyCallback done, gpointer data) {
  webkit_web_view_call_async_javascript_function(view, body, -1, arguments, nullptr, nullptr,
                                                 nullptr, done, data);
}

}  // namespace pravik::shell::compat

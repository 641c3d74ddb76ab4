#pragma once
// Every GTK and WebKitGTK version check of the shell lives here.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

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

// Turns one of WebKit's features, named by its identifier, on or off; a WebKit without that
// feature (or too old to list its features, before 2.42) keeps its own behaviour.
inline void set_feature(WebKitSettings* settings, std::string_view identifier, bool enabled) {
#if WEBKIT_CHECK_VERSION(2, 42, 0)
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature)) {
      webkit_settings_set_feature_enabled(settings, feature, enabled ? TRUE : FALSE);
      break;
    }
  }
  webkit_feature_list_unref(features);
#else
  (void)settings;
  (void)identifier;
  (void)enabled;
#endif
}

}  // namespace pravik::shell::compat

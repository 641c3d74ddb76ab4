#include "lib/app_config.hpp"

#include <string>

namespace pravik {

shell::ContentSecurityPolicy release_content_security_policy(std::string_view analytics_origin) {
  std::string connect = "'self' ipc: http://ipc.localhost";
  if (!analytics_origin.empty()) connect += " " + std::string(analytics_origin);
  return shell::ContentSecurityPolicy({
      {"default-src", "'self'"},
      {"connect-src", connect},
      {"font-src", "'self' data:"},
      {"img-src", "'self' asset: http://asset.localhost data: blob:"},
      {"script-src", "'self'"},
      {"style-src", "'self' 'unsafe-inline'"},
  });
}

shell::AppConfig app_config(std::string_view analytics_origin) {
  shell::WindowConfig window;
  window.label = "main";
  window.start_page = "index.html";
  window.title = "";
  window.title_hidden = true;
  window.inner_size = {1080, 720};
  window.min_inner_size = {860, 540};
  window.title_bar_style = shell::TitleBarStyle::Overlay;
  window.background = {10, 10, 10, 255};
#ifndef NDEBUG
  window.developer_tools = true;
#endif
  return shell::AppConfig{
      .identifier = "com.ostrel.pravik",
      .name = "PRAVIK",
      .version = "0.3.0",
      .window = window,
      .content_security_policy = release_content_security_policy(analytics_origin),
  };
}

}  // namespace pravik

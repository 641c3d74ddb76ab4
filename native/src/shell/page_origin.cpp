/*
 * Decides by text comparison whether a URL belongs to an origin, and derives an origin from an
 * http or https URL. The prefix test of in_origin carries both is_page_origin and
 * navigation_allowed. It does no normalising of its own, so the origin must be spelled as the web
 * view spells its URLs, which is the form http_origin builds.
 */
#include "shell/page_origin.hpp"

#include <glib.h>

#include <string>

namespace pravik::shell {

bool in_origin(std::string_view url, std::string_view origin) {
  // An empty origin is a prefix of any text, so it is made to match nothing.
  if (origin.empty() || !url.starts_with(origin)) return false;
  const auto rest = url.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_page_origin(std::string_view url) {
  return in_origin(url, kPageOrigin);
}

std::optional<std::string> http_origin(std::string_view url) {
  GUri* uri = g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  std::optional<std::string> origin;
  const std::string_view scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if ((scheme == "http" || scheme == "https") && host && *host && !g_uri_get_userinfo(uri)) {
    // As the web view writes the URLs it shows: the host in lower case, an IPv6 address in
    // brackets, no default port.
    char* lower = g_ascii_strdown(host, -1);
    const std::string name = lower;
    g_free(lower);
    origin = std::string(scheme) + "://" +
             (name.find(':') == std::string::npos ? name : "[" + name + "]");
    const int port = g_uri_get_port(uri);
    const int default_port = scheme == "http" ? 80 : 443;
    if (port != -1 && port != default_port) *origin += ":" + std::to_string(port);
  }
  // scheme and host point into uri, so it is released only after their last use.
  g_uri_unref(uri);
  return origin;
}

bool navigation_allowed(std::string_view url, std::string_view own_origin) {
  return in_origin(url, own_origin) || url == "about:blank" || url == "about:srcdoc";
}

}  // namespace pravik::shell

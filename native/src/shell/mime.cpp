/*
 * Looks up a content type by the lower-cased text after the last dot of a path's last segment, in
 * a fixed table.
 */
#include "shell/mime.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace pravik::shell {

std::string_view mime_type_for(std::string_view path) {
  // The entries view string literals, so the returned view stays valid for the life of the
  // program. Keys must be in lower case to be found.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"json", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"map", "application/json"},
  }};
  // Cutting at the last slash first keeps a dot in a folder name out of it: "v1.2/readme" has no
  // extension.
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // "app.min.JS" gives "JS", lowered to "js" below; "name." gives an empty extension, which no
  // entry matches.
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [extension, type] : types) {
    if (extension == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace pravik::shell

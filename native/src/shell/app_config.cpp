/*
 * Joins ordered policy directives into one header value: "default-src 'self'" and "script-src
 * 'self'" with the extra "'nonce-x'" give "default-src 'self'; script-src 'self' 'nonce-x'".
 */
#include "shell/app_config.hpp"

namespace pravik::shell {

std::string ContentSecurityPolicy::header_value(std::span<const std::string> script_sources) const {
  std::string out;
  for (const auto& [directive, sources] : directives_) {
    if (!out.empty()) out += "; ";
    out += directive;
    if (!sources.empty()) out += " " + sources;
    if (directive == "script-src") {
      // Without a script-src directive the extra sources are left out.
      for (const auto& extra : script_sources) out += " " + extra;
    }
  }
  return out;
}

}  // namespace pravik::shell

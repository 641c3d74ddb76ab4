/*
 * Rebuilds an endpoint segment by segment for error texts: "/a/puuid/xyz?k=1" becomes
 * "/a/puuid/<redacted>?<redacted>".
 */
#include "commands/lcu/redact.hpp"

namespace pravik::lcu {

std::string redact_endpoint(std::string_view endpoint) {
  const auto query = endpoint.find('?');
  // Without a "?", query is npos and substr keeps the whole endpoint.
  const std::string_view path = endpoint.substr(0, query);

  std::string out;
  out.reserve(endpoint.size());
  // The test looks at the input segments, so "puuid/puuid/x" redacts both of the last two.
  std::string_view before;
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    const auto slash = path.find('/', start);
    const std::string_view segment = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // A path with a leading slash has an empty first segment; writing the slash before each later
    // segment restores the path's exact slashes.
    if (!first) {
      out += '/';
      out += before == "puuid" ? std::string_view("<redacted>") : segment;
    } else {
      out += segment;
    }
    before = segment;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (query != std::string_view::npos) out += "?<redacted>";
  return out;
}

}  // namespace pravik::lcu

#include "shell/page_origin.hpp"

#include <string>

namespace pravik::shell {

bool is_page_origin(std::string_view url) {
  if (!url.starts_with(kPageOrigin)) return false;
  const auto rest = url.substr(kPageOrigin.size());
  return rest.empty() || rest.front() == '/';
}

bool navigation_allowed(std::string_view url) {
  return is_page_origin(url) || url == "about:blank" || url == "about:srcdoc";
}

}  // namespace pravik::shell

#include "common/origin.hpp"

#include <boost/url/parse.hpp>

namespace pravik {

bool is_https_origin(std::string_view text) {
  auto url = boost::urls::parse_absolute_uri(text);
  if (!url) return false;
  return url->scheme_id() == boost::urls::scheme::https && url->has_authority() &&
         !url->host().empty() && !url->has_userinfo() && url->path().empty() && !url->has_query() &&
         !url->has_fragment() && (!url->has_port() || url->port_number() != 0);
}

}  // namespace pravik

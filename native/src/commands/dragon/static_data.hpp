#pragma once
// The three static-data services the game data comes from, and the paths read on each. The
// origins are build constants; PRAVIK_DDRAGON_ORIGIN, PRAVIK_CDRAGON_ORIGIN and PRAVIK_DOCS_ORIGIN
// replace them at run time (an https origin such as "https://127.0.0.1:8443", no trailing slash),
// so that tests can point the program at fakes.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace pravik::dragon {

enum class StaticService {
  ddragon,  // the publisher's static-data CDN
  cdragon,  // the community static-data mirror
  docs,     // the publisher's developer documentation host
};

// "https://host[:port]": the override when its variable is set, else the built-in origin. A set
// variable that is not such an origin is an error naming the variable.
Result<std::string> static_origin(StaticService service);

std::string_view built_in_origin(StaticService service);
std::string_view origin_variable(StaticService service);

// The origin followed by the path.
Result<std::string> static_url(StaticService service, std::string_view path);

namespace paths {

// Static-data CDN.
inline constexpr std::string_view versions = "/api/versions.json";
std::string item(std::string_view version);
std::string summoner(std::string_view version);
std::string runes_reforged(std::string_view version);
std::string versioned_image_prefix(std::string_view version);  // "/cdn/{version}/img/"
inline constexpr std::string_view static_image_prefix = "/cdn/img/";

// Community mirror.
std::string champion(std::int64_t champion_id);
inline constexpr std::string_view plugins_prefix = "/latest/plugins/";

// Developer documentation host.
inline constexpr std::string_view queues = "/docs/lol/queues.json";

}  // namespace paths

}  // namespace pravik::dragon

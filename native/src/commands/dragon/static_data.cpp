/*
 * Builds the URLs of static game data by joining a service's origin to a path. The origin comes
 * from the service's environment variable when that is set, else from the built-in table, and an
 * override that fails the check ends in an error instead of falling back.
 */
#include "commands/dragon/static_data.hpp"

#include <cstdlib>

#include "common/origin.hpp"

namespace pravik::dragon {

std::string_view built_in_origin(StaticService service) {
  switch (service) {
    case StaticService::ddragon:
      return "https://ddragon.leagueoflegends.com";
    case StaticService::cdragon:
      return "https://raw.communitydragon.org";
    case StaticService::docs:
      return "https://static.developer.riotgames.com";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return {};
}

std::string_view origin_variable(StaticService service) {
  switch (service) {
    case StaticService::ddragon:
      return "PRAVIK_DDRAGON_ORIGIN";
    case StaticService::cdragon:
      return "PRAVIK_CDRAGON_ORIGIN";
    case StaticService::docs:
      return "PRAVIK_DOCS_ORIGIN";
  }
  return {};
}

Result<std::string> static_origin(StaticService service) {
  // getenv needs a null-terminated name, which a string_view does not promise, hence the copy.
  const std::string variable(origin_variable(service));
  const char* value = std::getenv(variable.c_str());
  // Only an unset variable selects the built-in origin; one set to an empty text still goes
  // through the check below.
  if (value == nullptr) return std::string(built_in_origin(service));
  if (!is_https_origin(value)) {
    return fail(variable + " is not an https origin (such as https://127.0.0.1:8443)");
  }
  return std::string(value);
}

// Nothing is inserted between the two parts, so the path must bring its own leading slash.
Result<std::string> static_url(StaticService service, std::string_view path) {
  auto origin = static_origin(service);
  if (!origin) return origin;
  *origin += path;
  return origin;
}

namespace paths {

namespace {
// The version goes in unchanged: "14.23.1" with "/img/" gives "/cdn/14.23.1/img/".
std::string versioned(std::string_view version, std::string_view rest) {
  std::string out = "/cdn/";
  out += version;
  out += rest;
  return out;
}
}  // namespace

std::string item(std::string_view version) {
  return versioned(version, "/data/en_US/item.json");
}
std::string summoner(std::string_view version) {
  return versioned(version, "/data/en_US/summoner.json");
}
std::string runes_reforged(std::string_view version) {
  return versioned(version, "/data/en_US/runesReforged.json");
}
std::string versioned_image_prefix(std::string_view version) {
  return versioned(version, "/img/");
}

std::string champion(std::int64_t champion_id) {
  return "/latest/plugins/rcp-be-lol-game-data/global/default/v1/champions/" +
         std::to_string(champion_id) + ".json";
}

}  // namespace paths

}  // namespace pravik::dragon

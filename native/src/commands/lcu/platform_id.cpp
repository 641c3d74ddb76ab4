#include "commands/lcu/platform_id.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "commands/lcu/endpoints.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "json/strict.hpp"
#include "lib/telemetry.hpp"

namespace pravik::lcu {
namespace {

struct RegionLocale {
  std::string region;
};
constexpr auto json_record(json::tag<RegionLocale>) {
  return json::record("struct RegionLocale", json::req("region", &RegionLocale::region));
}

struct Mapping {
  std::string_view region;
  std::string_view platform_id;
};

constexpr std::array<Mapping, 20> region_table = {{
    {"BR", "BR1"}, {"EUN", "EUN1"}, {"EUNE", "EUN1"}, {"EUW", "EUW1"}, {"JP", "JP1"},
    {"KR", "KR"},  {"LAN", "LA1"},  {"LAS", "LA2"},   {"ME", "ME1"},   {"MENA", "ME1"},
    {"NA", "NA1"}, {"OC", "OC1"},   {"OCE", "OC1"},   {"PH", "PH2"},   {"RU", "RU"},
    {"SG", "SG2"}, {"TH", "TH2"},   {"TR", "TR1"},    {"TW", "TW2"},   {"VN", "VN2"},
}};

// Upper-cases as far as the table can tell. Of the characters outside ASCII only U+017F LATIN
// SMALL LETTER LONG S upper-cases to text a code can hold ("S"); the others that become ASCII
// ("ß" to "SS", U+0131 to "I", the Latin ligatures to "FF", "FI", "FL", "FFI", "FFL", "ST")
// give letters or pairs no code has, and every other one keeps the text off the table, as it
// would after full Unicode upper-casing.
std::optional<std::string> table_key(std::string_view region) {
  std::string out;
  out.reserve(region.size());
  for (std::size_t i = 0; i < region.size(); ++i) {
    const auto c = static_cast<unsigned char>(region[i]);
    if (c < 0x80) {
      out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
    } else if (c == 0xC5 && i + 1 < region.size() &&
               static_cast<unsigned char>(region[i + 1]) == 0xBF) {
      out += 'S';
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

void error_line(const std::string& message) {
  const std::string line = "[lcu] " + message + "\n";
  // One write per line, so lines of different threads never interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

boost::asio::awaitable<Result<std::string>> platform_id(const LcuState& state) {
  auto connection = state.connection();
  if (!connection) co_return fail(std::string(not_connected));

  // A region that cannot be read or mapped is no failure: the client's own platform id decides.
  auto answer = co_await lcu_get(*connection, std::string(endpoints::region_locale));
  if (answer) {
    if (auto locale = json::parse<RegionLocale>(*answer)) {
      if (auto mapped = region_code_to_platform_id(locale->region)) co_return std::string(*mapped);
      const std::string message = "region-locale returned unmapped region '" + locale->region + "'";
      error_line(message);
      telemetry::report_err("lcu", message);
    }
  }

  auto reported = co_await lcu_get(*connection, std::string(endpoints::platform_id));
  if (!reported) co_return std::move(reported).take_error();
  co_return json::parse<std::string>(*reported);
}

}  // namespace

std::optional<std::string_view> region_code_to_platform_id(std::string_view region) {
  const auto key = table_key(region);
  if (!key) return std::nullopt;
  for (const auto& m : region_table) {
    if (m.region == *key) return m.platform_id;
  }
  return std::nullopt;
}

boost::asio::awaitable<Result<std::string>> lcu_get_platform_id(const LcuState& state) {
  auto result = co_await platform_id(state);
  co_return report_lcu(state, "lcu_get_platform_id", std::move(result));
}

}  // namespace pravik::lcu

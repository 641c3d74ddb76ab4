#pragma once
// The start-up settings. Each comes from the environment (same name), else from the settings
// file in the application data directory, else from the value built in at configure time. A missing
// or malformed setting never stops the program: the feature that needs it answers an error naming
// it. Values are never printed or sent.
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace pravik::settings {

enum class Name {
  proxy_base_url,
  proxy_api_key,
  stats_base_url,
  stats_api_key,
  analytics_host,
  analytics_project_key,
  lcu_root_cert,
  update_host,
  update_public_key,
};

inline constexpr std::array<Name, 9> all_names = {
    Name::proxy_base_url, Name::proxy_api_key,  Name::stats_base_url,
    Name::stats_api_key,  Name::analytics_host, Name::analytics_project_key,
    Name::lcu_root_cert,  Name::update_host,    Name::update_public_key,
};

std::string_view name_text(Name name);  // "PROXY_BASE_URL", ...

inline constexpr std::string_view file_name = "native-settings.json";
// Nine short values; a bigger file is not a settings file and is ignored.
inline constexpr std::size_t max_file_bytes = 1024 * 1024;

using Lookup = std::function<std::optional<std::string>(std::string_view name)>;

class Settings {
 public:
  // `env` and `built_in` answer by setting name; `file` is the settings file (it may be absent).
  static Settings load(const Lookup& env, const std::filesystem::path& file,
                       const Lookup& built_in);
  // From the process environment, the file in `data_dir` and the configure-time values.
  static Settings load_default(const std::optional<std::filesystem::path>& data_dir);

  // The value, or "setting {} is missing" / "setting {} is malformed: {}".
  Result<std::string> get(Name name) const;

 private:
  std::array<std::optional<std::string>, all_names.size()> values_;
};

// Why a value does not have the form its setting needs; none when it does.
std::optional<std::string> check_form(Name name, std::string_view value);

// The values given at configure time (LCU_ROOT_CERT defaults to the League Client's public root).
std::optional<std::string> built_in_value(std::string_view name);

}  // namespace pravik::settings

#pragma once
// The application context built into the program: package information, the window "main", the
// content security policies, the permission grant and the updater section.
#include <string>

#include "common/result.hpp"
#include "shell/application.hpp"
#include "shell/asset_table.hpp"
#include "shell/plugins/semver.hpp"
#include "shell/plugins/updater.hpp"

namespace pravik {

struct PackageInfo {
  std::string product_name;
  std::string version;
  shell::plugins::SemVer parsed_version;
  std::string identifier;
  std::string description;
  std::string executable_name;
  std::string author;
};

// The settings the context is made from, as start-up resolved them (a value or its error).
struct ContextSettings {
  Result<std::string> analytics_host;
  Result<std::string> analytics_project_key;
  Result<std::string> update_host;
  Result<std::string> update_public_key;
};

struct AppContext {
  PackageInfo package;
  // What the shell runs with: the window, the applied (release) policy, the grant, and the
  // page's runtime configuration.
  shell::AppConfig config;
  shell::ContentSecurityPolicy release_policy;
  shell::ContentSecurityPolicy development_policy;
  shell::plugins::UpdaterConfig updater;
  const shell::AssetTable& assets;
};

// Fixed data only; called once, on the builder thread of start-up. It cannot fail with the data
// it holds; a failure means the program was built wrong.
Result<AppContext> build_app_context(const ContextSettings& settings,
                                     const shell::AssetTable& assets);

}  // namespace pravik

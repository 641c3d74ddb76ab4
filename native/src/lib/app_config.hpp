#pragma once
// The application context built into the program: package information, the window "main", the
// content security policies, the build settings, the bundle icons, the default window icon, the
// permission grant and the updater section.
#include <boost/url/url.hpp>
#include <string>
#include <vector>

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

struct BuildSettings {
  boost::urls::url dev_url;   // the development server's page, for development builds only
  std::string frontend_dist;  // the page's build folder, relative to the native program's folder
};

struct AppContext {
  PackageInfo package;
  // What the shell runs with: the window and its icon, the applied policy, the grant, the page's
  // runtime configuration and, in a development build only, the development server.
  shell::AppConfig config;
  shell::ContentSecurityPolicy release_policy;
  shell::ContentSecurityPolicy development_policy;
  BuildSettings build;
  std::vector<std::string> bundle_icons;  // relative to the native program's folder
  shell::plugins::UpdaterConfig updater;
  const shell::AssetTable& assets;
};

// Fixed data only; called once, on the builder thread of start-up. It cannot fail with the data
// it holds; a failure means the program was built wrong.
Result<AppContext> build_app_context(const ContextSettings& settings,
                                     const shell::AssetTable& assets);

}  // namespace pravik

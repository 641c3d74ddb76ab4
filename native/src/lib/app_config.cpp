/*
 * Assembles the application context from built-in data and the settings start-up resolved. The
 * version and the development URL are parsed on the way, and a malformed one ends the build with
 * an error. A setting that holds an error does not: a failed analytics host is left out of the
 * connect policy and becomes null in the page configuration, and a failed update host stays an
 * error inside the updater section.
 */
#include "lib/app_config.hpp"

#include <boost/url/parse.hpp>
#include <string_view>

#include "lib/window_icon.hpp"

namespace pravik {
namespace {

// The shell and plug-in commands the page in the window "main" may call; nothing else passes.
const char* const kGrantedCommands[] = {
    // application information
    "plugin:app|version",
    "plugin:app|name",
    "plugin:app|identifier",
    // window
    "plugin:window|is_maximized",
    "plugin:window|close",
    "plugin:window|minimize",
    "plugin:window|start_dragging",
    "plugin:window|toggle_maximize",
    // key-value store
    "plugin:store|load",
    "plugin:store|get_store",
    "plugin:store|set",
    "plugin:store|get",
    "plugin:store|has",
    "plugin:store|delete",
    "plugin:store|clear",
    "plugin:store|reset",
    "plugin:store|keys",
    "plugin:store|values",
    "plugin:store|entries",
    "plugin:store|length",
    "plugin:store|reload",
    "plugin:store|save",
    // updater
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|install",
    "plugin:updater|download_and_install",
    // process: restart only, exiting is not granted
    "plugin:process|restart",
    // opener
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
};

// Mail, telephone and web addresses; a URL of another scheme, such as a file, matches none of
// these patterns.
const char* const kOpenerScope[] = {"mailto:*", "tel:*", "http://*", "https://*"};

const char* const kBundleIcons[] = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                    "icons/icon.icns", "icons/icon.ico"};

// With origin O, "'self' ipc:" becomes "'self' ipc: O"; the space keeps O a source of its own.
// With an error the list comes back unchanged, so the policy names no analytics host.
std::string with_origin(std::string sources, const Result<std::string>& origin) {
  if (origin) sources += " " + *origin;
  return sources;
}

// The error text is dropped: the page sees null and cannot tell why the setting is absent.
boost::json::value text_or_null(const Result<std::string>& value) {
  return value ? boost::json::value(boost::json::string(*value)) : boost::json::value(nullptr);
}

}  // namespace

Result<AppContext> build_app_context(const ContextSettings& settings,
                                     const shell::AssetTable& assets) {
  PackageInfo package{
      .product_name = "PRAVIK",
      .version = "0.3.0",
      .identifier = "com.ostrel.pravik",
      .description = "A super light weight League of Legends companion",
      .executable_name = "pravik",
      .author = "Ostrel",
  };
  // Parsed from the text above, so the two forms of the version cannot disagree.
  auto parsed = shell::plugins::parse_semver(package.version);
  if (!parsed) return fail("the built-in version is not a semantic version");
  package.parsed_version = std::move(*parsed);

  shell::WindowConfig window{
      .label = "main",
      .start_page = "index.html",
      .title = "",
      .title_hidden = true,
      .inner_size = {1080, 720},
      .min_inner_size = {860, 540},
      .title_bar_style = shell::TitleBarStyle::Overlay,
      .background = {10, 10, 10, 255},
#ifndef NDEBUG
      .developer_tools = true,
#endif
  };

  shell::ContentSecurityPolicy release({
      {"default-src", "'self'"},
      {"connect-src", with_origin("'self' ipc: http://ipc.localhost", settings.analytics_host)},
      {"font-src", "'self' data:"},
      {"img-src", "'self' asset: http://asset.localhost data: blob:"},
      {"script-src", "'self'"},
      {"style-src", "'self' 'unsafe-inline'"},
  });
  // Differs from the release policy in two directives: connect-src adds the development server's
  // web socket, and script-src adds inline scripts and eval. The port has to match the development
  // URL below.
  shell::ContentSecurityPolicy development({
      {"default-src", "'self'"},
      {"connect-src", with_origin("'self' ipc: http://ipc.localhost ws://localhost:1420",
                                  settings.analytics_host)},
      {"font-src", "'self' data:"},
      {"img-src", "'self' asset: http://asset.localhost data: blob:"},
      {"script-src", "'self' 'unsafe-inline' 'unsafe-eval'"},
      {"style-src", "'self' 'unsafe-inline'"},
  });

  // The parse result is a view that owns no text; the url made from it below takes its own copy.
  auto dev_url = boost::urls::parse_absolute_uri("http://localhost:1420/");
  if (!dev_url) return fail("the built-in development server URL is not a URL");
  BuildSettings build{.dev_url = boost::urls::url(*dev_url), .frontend_dist = "../dist"};

  // A missing update host does not end start-up here: its error takes the endpoint's place, so the
  // reason is still there when the endpoint is read.
  shell::plugins::UpdaterConfig updater{
      .endpoint = settings.update_host ? Result<std::string>(*settings.update_host + "/latest.json")
                                       : Result<std::string>(fail(settings.update_host.error())),
      .public_key = settings.update_public_key,
  };

  // The pattern repeats the label of the window above; the two have to change together.
  shell::PermissionGrant grant{.window_pattern = "main"};
  grant.commands.assign(std::begin(kGrantedCommands), std::end(kGrantedCommands));
  grant.url_scope.assign(std::begin(kOpenerScope), std::end(kOpenerScope));

  // The package fields and the release policy are copied here, not moved, because both are still
  // needed whole for the context returned at the end.
  shell::AppConfig config{
      .identifier = package.identifier,
      .name = package.product_name,
      .version = package.version,
      .window = window,
      .content_security_policy = release,
      .permissions = std::move(grant),
      .page_config = {{"analyticsHost", text_or_null(settings.analytics_host)},
                      {"analyticsKey", text_or_null(settings.analytics_project_key)}},
      .window_icon = {.width = window_icon_size,
                      .height = window_icon_size,
                      .rgba = window_icon_rgba()},
  };
#ifdef PRAVIK_DEV_SERVER
  // Compiled into development builds only: no release build can load the server's page.
  config.dev_server = shell::DevServer{.url = std::string(build.dev_url.buffer()),
                                       .content_security_policy = development};
#endif
  // The moves come last, after the configuration has read from package and build. The asset table
  // is only referred to, so it must outlive the context.
  return AppContext{
      .package = std::move(package),
      .config = std::move(config),
      .release_policy = std::move(release),
      .development_policy = std::move(development),
      .build = std::move(build),
      .bundle_icons = {std::begin(kBundleIcons), std::end(kBundleIcons)},
      .updater = std::move(updater),
      .assets = assets,
  };
}

}  // namespace pravik

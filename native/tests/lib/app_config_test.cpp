// The application context: the policies as headers, the page's runtime configuration, the updater
// section and the grant, from resolved settings.
#include "lib/app_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "dist_assets.hpp"

namespace bj = boost::json;

namespace {

const std::string host = "https://a1b2c3.analytics.example.com";
const std::string key = "phc_" + std::string(44, 'k');

// Settings in which all four fields hold a value. A field can also hold an error, which is how the
// test of unusable settings fills them.
pravik::ContextSettings usable() {
  return {.analytics_host = host,
          .analytics_project_key = key,
          .update_host = std::string("https://updates.example"),
          .update_public_key = std::string(152, 'A')};
}

TEST(AppContext, PoliciesNameTheAnalyticsOrigin) {
  auto context = pravik::build_app_context(usable(), pravik::dist_assets());
  ASSERT_TRUE(context) << context.error();
  const std::string release =
      "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost " + host +
      "; font-src 'self' data:; img-src 'self' asset: http://asset.localhost data: blob:; "
      "script-src 'self' 'sha256-x'; style-src 'self' 'unsafe-inline'";
  // A stand-alone script hash, already in the quotes a policy needs. It is passed as a span of one
  // element and has to appear in script-src right after 'self'.
  const std::string hash = "'sha256-x'";
  // The configuration in use must carry the release policy, not the development one.
  EXPECT_EQ(context->config.content_security_policy.header_value({&hash, 1}), release);
  EXPECT_EQ(context->release_policy.header_value({&hash, 1}), release);
  // Compared with release, this one adds the development server's web socket and allows inline and
  // evaluated scripts. No hash is passed, because browsers ignore 'unsafe-inline' in a directive
  // that also holds a hash.
  EXPECT_EQ(context->development_policy.header_value(),
            "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost "
            "ws://localhost:1420 " +
                host +
                "; font-src 'self' data:; img-src 'self' asset: http://asset.localhost data: "
                "blob:; script-src 'self' 'unsafe-inline' 'unsafe-eval'; style-src 'self' "
                "'unsafe-inline'");
  EXPECT_EQ(bj::value(context->config.page_config),
            bj::value({{"analyticsHost", host}, {"analyticsKey", key}}));
  // ASSERT guards the dereference on the next line. The endpoint is the update host with
  // /latest.json appended.
  ASSERT_TRUE(context->updater.endpoint);
  EXPECT_EQ(*context->updater.endpoint, "https://updates.example/latest.json");
  EXPECT_EQ(context->package.version, "0.3.0");
  // The version is kept both as text and parsed: "0.3.0" has to give minor 3.
  EXPECT_EQ(context->package.parsed_version.minor, 3u);
}

TEST(AppContext, UnusableSettingsLeaveTheirErrorsAndNoOrigin) {
  auto context = pravik::build_app_context(
      {.analytics_host = pravik::fail("setting ANALYTICS_HOST is missing"),
       .analytics_project_key = pravik::fail("setting ANALYTICS_PROJECT_KEY is missing"),
       .update_host = pravik::fail("setting UPDATE_HOST is malformed: expected an https origin"),
       .update_public_key = pravik::fail("setting UPDATE_PUBLIC_KEY is missing")},
      pravik::dist_assets());
  // Four failed settings still give a context; the errors stay inside it for the parts that need
  // them.
  ASSERT_TRUE(context);
  const std::string policy = context->config.content_security_policy.header_value();
  // The semicolon directly after ipc.localhost shows that nothing was appended. With a usable
  // host, a space and its origin would stand there.
  EXPECT_NE(policy.find("connect-src 'self' ipc: http://ipc.localhost; "), std::string::npos)
      << policy;
  // Both keys stay present with null, so the page can tell "not configured" from a missing entry.
  EXPECT_EQ(bj::value(context->config.page_config),
            bj::parse(R"({"analyticsHost":null,"analyticsKey":null})"));
  // The setting's own message must come through word for word.
  EXPECT_EQ(context->updater.endpoint.error(),
            "setting UPDATE_HOST is malformed: expected an https origin");
  EXPECT_EQ(context->updater.public_key.error(), "setting UPDATE_PUBLIC_KEY is missing");
}

TEST(AppContext, TheWindowAndTheGrant) {
  auto context = pravik::build_app_context(usable(), pravik::dist_assets());
  ASSERT_TRUE(context);
  const auto& window = context->config.window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "");
  EXPECT_TRUE(window.title_hidden);
  EXPECT_EQ(window.inner_size.width, 1080);
  EXPECT_EQ(window.min_inner_size.height, 540);
  EXPECT_EQ(window.title_bar_style, pravik::shell::TitleBarStyle::Overlay);
  EXPECT_EQ(window.background.red, 10);

  const pravik::shell::Permissions grant(context->config.permissions);
  // The caller carries the same label as the window checked above, "main".
  const pravik::shell::Caller main{"main", true};
  for (const char* allowed :
       {"plugin:store|load", "plugin:store|save", "plugin:updater|download_and_install",
        "plugin:process|restart", "plugin:opener|open_url", "plugin:app|version",
        "plugin:window|start_dragging"}) {
    EXPECT_TRUE(grant.check_command(main, allowed)) << allowed;
  }
  // The grant works by command, not by plugin: process|restart is allowed above while process|exit
  // is refused here.
  for (const char* refused : {"plugin:process|exit", "plugin:window|set_title", "plugin:fs|read"}) {
    EXPECT_FALSE(grant.check_command(main, refused)) << refused;
  }
  // URLs are judged by their own rule: a telephone link passes and a local file does not.
  EXPECT_TRUE(grant.check_url("tel:+1"));
  EXPECT_FALSE(grant.check_url("file:///etc/passwd"));
}

// The native program's folder, which the bundle icons are relative to.
std::filesystem::path native_dir() {
  // PRAVIK_TEST_SOURCE_DIR has to be set in the test's environment, since its value goes straight
  // into the path; the result is two levels above it.
  return std::filesystem::path(std::getenv("PRAVIK_TEST_SOURCE_DIR")) / ".." / "..";
}

TEST(AppContext, BuildSettingsAndIconsAndNoDevelopmentServer) {
  auto context = pravik::build_app_context(usable(), pravik::dist_assets());
  ASSERT_TRUE(context);
  // The parsed URL is written with a trailing slash.
  EXPECT_EQ(context->build.dev_url.buffer(), "http://localhost:1420/");
  EXPECT_EQ(context->build.frontend_dist, "../dist");
  // Only a development build loads the development server's page.
  EXPECT_FALSE(context->config.dev_server);

  // Vectors compare element by element, so the order of the icons counts too.
  const std::vector<std::string> icons = {"icons/32x32.png", "icons/128x128.png",
                                          "icons/128x128@2x.png", "icons/icon.icns",
                                          "icons/icon.ico"};
  EXPECT_EQ(context->bundle_icons, icons);
  for (const auto& icon : icons) {
    // file_size throws for a file that does not exist, so a missing icon fails the test just as an
    // empty one does.
    EXPECT_GT(std::filesystem::file_size(native_dir() / icon), 0u) << icon;
  }

  // The window icon is the committed 32 × 32 raw RGBA file, byte for byte.
  const auto& window_icon = context->config.window_icon;
  EXPECT_EQ(window_icon.width, 32);
  EXPECT_EQ(window_icon.height, 32);
  std::ifstream file(native_dir() / "icons" / "window-icon.rgba", std::ios::binary);
  const std::vector<std::uint8_t> committed{std::istreambuf_iterator<char>(file), {}};
  // 32 × 32 pixels at four bytes each make 4096.
  ASSERT_EQ(committed.size(), 4096u);
  // With both end iterators given, std::equal also returns false when the lengths differ.
  EXPECT_TRUE(std::equal(window_icon.rgba.begin(), window_icon.rgba.end(), committed.begin(),
                         committed.end()));
}

}  // namespace

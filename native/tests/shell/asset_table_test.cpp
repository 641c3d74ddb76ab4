#include "shell/asset_table.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "dist_assets.hpp"
#include "fixture_assets.hpp"
#include "shell/app_config.hpp"
#include "shell/mime.hpp"

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using pravik::shell::AssetTable;
using pravik::shell::EmbeddedAsset;

namespace {

fs::path fixture_dir() {
  return fs::path(std::getenv("PRAVIK_TEST_SOURCE_DIR")) / "page";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string hash_source(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string base64(64, '\0');
  base64.resize(static_cast<std::size_t>(EVP_EncodeBlock(
      reinterpret_cast<unsigned char*>(base64.data()), digest, static_cast<int>(length))));
  return "'sha256-" + base64 + "'";
}

// Every file of the folder is in the table, and each decompresses to the same bytes.
void expect_round_trip(const AssetTable& table, const fs::path& folder) {
  std::size_t count = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename().string().starts_with(".")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    ++count;
    const std::string key = "/" + fs::relative(it->path(), folder).generic_string();
    const EmbeddedAsset* file = table.find(key);
    ASSERT_NE(file, nullptr) << key;
    auto bytes = pravik::shell::decompress(*file);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, read_file(it->path())) << key;
  }
  EXPECT_EQ(table.files().size(), count);
}

TEST(AssetTable, FixtureRoundTripsByteForByte) {
  expect_round_trip(pravik::test::fixture_assets(), fixture_dir());
}

TEST(AssetTable, ProgramPageRoundTripsByteForByte) {
  expect_round_trip(pravik::dist_assets(), PRAVIK_DIST_DIR);
  const auto* index = pravik::dist_assets().find("/index.html");
  ASSERT_NE(index, nullptr);
  // The page script the start page loads is in the global hash list.
  EXPECT_FALSE(pravik::dist_assets().hash_sources(*index).empty());
}

TEST(AssetTable, LookupTriesExactThenHtmlThenIndexThenStartPage) {
  const AssetTable& table = pravik::test::fixture_assets();
  const std::array<std::pair<std::string_view, std::string_view>, 10> cases{{
      {"/main.js", "/main.js"},
      {"/about", "/about.html"},
      {"/about.html", "/about.html"},
      {"/nested", "/nested/index.html"},
      {"/nested/", "/nested/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/tierlist", "/index.html"},
      {"/nested/missing.js", "/index.html"},
      {"main.js", "/main.js"},
  }};
  for (const auto& [request, served] : cases) {
    const EmbeddedAsset* file = table.resolve(request);
    ASSERT_NE(file, nullptr) << request;
    EXPECT_EQ(file->path, served) << request;
  }
  EXPECT_EQ(table.find("/about"), nullptr);
}

TEST(AssetTable, WithoutAStartPageAMissRemainsAMiss) {
  const std::string_view none[] = {"x"sv};
  const EmbeddedAsset files[] = {{"/a.js", ""sv, {}}};
  AssetTable table(files, none, "index.html");
  EXPECT_EQ(table.resolve("/missing"), nullptr);
  EXPECT_EQ(table.resolve("/a.js"), &files[0]);
}

TEST(AssetTable, HashSourcesAreTheScriptFilesThenTheInlineScripts) {
  const AssetTable& table = pravik::test::fixture_assets();
  const auto* index = table.find("/index.html");
  ASSERT_NE(index, nullptr);
  const auto sources = table.hash_sources(*index);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0], hash_source(read_file(fixture_dir() / "main.js")));
  EXPECT_EQ(sources[1], hash_source("window.staticInlineRan = true;"));
  EXPECT_EQ(sources[0].size(), 53u);

  const auto* about = table.find("/about.html");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(table.hash_sources(*about), std::vector<std::string>{sources[0]});
}

TEST(AssetTable, ACorruptStreamIsAnError) {
  const EmbeddedAsset broken{"/x.js", "\x01\x02\x03garbage"sv, {}};
  EXPECT_FALSE(pravik::shell::decompress(broken));
  const EmbeddedAsset* real = pravik::test::fixture_assets().find("/index.html");
  ASSERT_NE(real, nullptr);
  const EmbeddedAsset truncated{"/index.html", real->brotli.substr(0, real->brotli.size() / 2), {}};
  EXPECT_FALSE(pravik::shell::decompress(truncated));
}

TEST(ContentSecurityPolicy, ExtendsScriptSrcWithTheHashSources) {
  const pravik::shell::ContentSecurityPolicy policy({
      {"default-src", "'self'"},
      {"script-src", "'self'"},
      {"img-src", "'self' asset:"},
  });
  EXPECT_EQ(policy.header_value(), "default-src 'self'; script-src 'self'; img-src 'self' asset:");
  const std::string extra[] = {"'sha256-a'", "'sha256-b'"};
  EXPECT_EQ(policy.header_value(extra),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'; img-src 'self' asset:");
}

TEST(MimeType, ByExtension) {
  const std::array<std::pair<std::string_view, std::string_view>, 19> cases{{
      {"/index.html", "text/html"},
      {"/a/b.js", "text/javascript"},
      {"/m.mjs", "text/javascript"},
      {"/s.css", "text/css"},
      {"/logo.svg", "image/svg+xml"},
      {"/p.png", "image/png"},
      {"/P.PNG", "image/png"},
      {"/p.jpg", "image/jpeg"},
      {"/p.jpeg", "image/jpeg"},
      {"/p.webp", "image/webp"},
      {"/favicon.ico", "image/x-icon"},
      {"/f.woff2", "font/woff2"},
      {"/f.woff", "font/woff"},
      {"/f.ttf", "font/ttf"},
      {"/d.json", "application/json"},
      {"/r.txt", "text/plain"},
      {"/a.js.map", "application/json"},
      {"/noext", "application/octet-stream"},
      {"/dir.png/file", "application/octet-stream"},
  }};
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(pravik::shell::mime_type_for(path).substr(0, type.size()), type) << path;
    const auto full = pravik::shell::mime_type_for(path);
    EXPECT_TRUE(full.size() == type.size() || full[type.size()] == ';') << path << " -> " << full;
  }
}

}  // namespace

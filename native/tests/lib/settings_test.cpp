#include "lib/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "support/not_a_file.hpp"

namespace ps = pravik::settings;
namespace fs = std::filesystem;

namespace {

const std::string key64(64, 'a');

ps::Lookup table(std::map<std::string, std::string> m) {
  return [m = std::move(m)](std::string_view name) -> std::optional<std::string> {
    auto it = m.find(std::string(name));
    if (it == m.end()) return std::nullopt;
    return it->second;
  };
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "settings_test";
    fs::create_directories(dir_);
    path_ = dir_ / ps::file_name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(std::string_view text) { std::ofstream(path_) << text; }
  fs::path dir_, path_;
};

// The League Client's root, as built in.
std::string root_pem() {
  auto pem = ps::built_in_value("LCU_ROOT_CERT");
  return pem ? *pem : std::string();
}

std::string outcome(const ps::Settings& s, ps::Name n) {
  auto v = s.get(n);
  return v.has_value() ? *v : v.error();
}

}  // namespace

TEST_F(SettingsFile, EnvironmentThenFileThenBuiltIn) {
  write(R"({"PROXY_BASE_URL":"https://file.example","STATS_BASE_URL":"https://file.example"})");
  auto s = ps::Settings::load(table({{"PROXY_BASE_URL", "https://env.example"}}), path_,
                              table({{"PROXY_BASE_URL", "https://built.example"},
                                     {"STATS_BASE_URL", "https://built.example"},
                                     {"ANALYTICS_HOST", "https://built.example"}}));
  EXPECT_EQ(outcome(s, ps::Name::proxy_base_url), "https://env.example");
  EXPECT_EQ(outcome(s, ps::Name::stats_base_url), "https://file.example");
  EXPECT_EQ(outcome(s, ps::Name::analytics_host), "https://built.example");
  EXPECT_EQ(outcome(s, ps::Name::proxy_api_key), "setting PROXY_API_KEY is missing");
}

TEST_F(SettingsFile, DamagedFileIsSkippedWhole) {
  for (std::string_view text : {R"({"PROXY_BASE_URL":"https://a.example",)",
                                R"({"PROXY_BASE_URL":"https://a.example","PROXY_BASE_URL":"x"})",
                                R"(["https://a.example"])"}) {
    write(text);
    auto s = ps::Settings::load(table({}), path_, table({}));
    EXPECT_EQ(outcome(s, ps::Name::proxy_base_url), "setting PROXY_BASE_URL is missing") << text;
  }
}

TEST_F(SettingsFile, MissingFileIsFine) {
  auto s = ps::Settings::load(table({{"STATS_API_KEY", key64}}), dir_ / "absent.json", table({}));
  EXPECT_EQ(outcome(s, ps::Name::stats_api_key), key64);
}

// The file is read at start, before the window exists: whatever stands in its place is ignored at
// once, with a line saying why, and the values come from elsewhere.
TEST_F(SettingsFile, WhatIsNoSmallFileIsIgnoredAtOnce) {
  using pravik::test::NotAFile;
  using pravik::test::NotAFileKind;
  for (const auto& c : pravik::test::not_a_file_cases) {
    SCOPED_TRACE(c.name);
    NotAFile in_place(c.kind, path_, ps::max_file_bytes,
                      R"({"PROXY_BASE_URL":"https://file.example"})");
    testing::internal::CaptureStderr();
    auto s =
        ps::Settings::load(table({}), path_, table({{"PROXY_BASE_URL", "https://built.example"}}));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome(s, ps::Name::proxy_base_url), "https://built.example");
    const std::string why = c.kind == NotAFileKind::oversized ? "is larger than 1048576 bytes"
                                                              : "is not a regular file";
    EXPECT_EQ(printed, "[settings] ignoring " + path_.string() + ": the file " + why + "\n");
  }
}

TEST(Settings, FormsAreCheckedAndValuesNeverQuoted) {
  struct Case {
    ps::Name name;
    std::string value;
    bool ok;
  };
  const Case cases[] = {
      {ps::Name::proxy_base_url, "https://proxy.example", true},
      {ps::Name::proxy_base_url, "https://127.0.0.1:8443", true},
      {ps::Name::proxy_base_url, "https://proxy.example/", false},
      {ps::Name::proxy_base_url, "http://proxy.example", false},
      {ps::Name::proxy_base_url, "https://user@proxy.example", false},
      {ps::Name::proxy_base_url, "https://", false},
      {ps::Name::proxy_api_key, key64, true},
      {ps::Name::proxy_api_key, std::string(64, 'A'), false},
      {ps::Name::proxy_api_key, std::string(63, 'a'), false},
      {ps::Name::analytics_project_key, "phc_" + std::string(44, 'Z'), true},
      {ps::Name::analytics_project_key, "phc_" + std::string(43, 'Z') + "-", false},
      {ps::Name::analytics_project_key, "abc_" + std::string(44, 'Z'), false},
      {ps::Name::lcu_root_cert, root_pem(), true},
      {ps::Name::lcu_root_cert, "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
       false},
      {ps::Name::lcu_root_cert, "not a pem", false},
      {ps::Name::update_host, "https://updates.example", true},
      {ps::Name::update_host, "https://updates.example/latest.json", false},
      {ps::Name::update_public_key, std::string(148, 'A') + "b+/=", true},
      {ps::Name::update_public_key, std::string(148, 'A') + "AA==", true},
      {ps::Name::update_public_key, std::string(148, 'A') + "AAA", false},
      {ps::Name::update_public_key, std::string(147, 'A') + "A=AAA", false},
      {ps::Name::update_public_key, std::string(148, 'A') + "A*A=", false},
  };
  for (const auto& c : cases) {
    auto s =
        ps::Settings::load(table({{std::string(ps::name_text(c.name)), c.value}}), {}, table({}));
    auto v = s.get(c.name);
    EXPECT_EQ(v.has_value(), c.ok) << ps::name_text(c.name) << " " << c.value;
    if (!v.has_value()) {
      EXPECT_TRUE(v.error().starts_with("setting " + std::string(ps::name_text(c.name)) +
                                        " is malformed: "));
      EXPECT_EQ(v.error().find(c.value), std::string::npos) << "the value leaked into the text";
    }
  }
}

TEST(Settings, BuiltInRootCertificateIsTheLeagueClientRoot) {
  auto pem = ps::built_in_value("LCU_ROOT_CERT");
  ASSERT_TRUE(pem);
  EXPECT_FALSE(ps::check_form(ps::Name::lcu_root_cert, *pem));
  EXPECT_FALSE(ps::built_in_value("PROXY_API_KEY"));  // no key is built in by default
}

TEST(Settings, RootCertificateHoldsExactlyOneCertificate) {
  const std::string root = root_pem();
  ASSERT_FALSE(root.empty());
  const std::string prefix = "setting LCU_ROOT_CERT is malformed: ";
  const std::string one = "expected exactly one certificate in PEM form";
  struct Case {
    std::string name;
    std::string value;
    std::string outcome;  // empty: accepted
  };
  const Case cases[] = {
      {"one certificate", root, ""},
      {"one certificate between comment lines", "the League Client root\n" + root + "\nend\n", ""},
      {"a bundle of two", root + root, prefix + one + ", found 2"},
      {"no certificate at all", "not a pem", prefix + one + ", found 0"},
      {"a certificate and a key",
       root + "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
       prefix + one + ", found another kind of block"},
      {"a key alone", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
       prefix + one + ", found another kind of block"},
      {"a certificate and a cut one", root + "-----BEGIN CERTIFICATE-----\nMIIB\n",
       prefix + one + ", found a damaged block"},
      {"a block that is no certificate",
       "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
       prefix + "the certificate cannot be read"},
  };
  for (const auto& c : cases) {
    auto s = ps::Settings::load(table({{"LCU_ROOT_CERT", c.value}}), {}, table({}));
    EXPECT_EQ(outcome(s, ps::Name::lcu_root_cert), c.outcome.empty() ? c.value : c.outcome)
        << c.name;
  }
}

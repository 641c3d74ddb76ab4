// The updater plug-in against the fake update host, over verified TLS.
#include "shell/plugins/updater.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "net/http_client.hpp"
#include "net/runtime.hpp"
#include "plugin_call.hpp"
#include "support/fake_process.hpp"
#include "support/temp_dir.hpp"

namespace bj = boost::json;
namespace fs = std::filesystem;
namespace sp = pravik::shell::plugins;
using pravik::test::call_plugin;
using pravik::test::error_of;
using pravik::test::read_file;

namespace {

// Runs UpdaterPlugin against a fake update host in another process and checks its answers and the
// executable on disk. One host serves the whole suite, so SetUp clears what the previous test told
// it to serve and writes the old program again. A check gives an offer with a rid; download and
// then install take that rid, or download_and_install does both. Tests of refused updates also
// check that the executable and its directory are unchanged.
const std::string old_program = "#!/bin/sh\necho 0.3.0\n";
// The two programs differ in their text, so reading the file back tells whether an install took
// place.
const std::string new_program = "#!/bin/sh\necho 0.4.0\n";

class Updater : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki = new pravik::test::TempDir;
    auto fake = pravik::test::FakeProcess::start({.kind = "update", .pki_dir = pki->path()});
    if (!fake) throw std::runtime_error(fake.error());
    host = fake.value().release();
    // Points OpenSSL's default trust at the fake's own CA. It has to be set before a fixture
    // creates its HttpClient, which happens only after this function.
    setenv("SSL_CERT_FILE", host->text("caFile").c_str(), 1);
  }
  static void TearDownTestSuite() {
    // The host goes first, since it was started on the directory that is deleted next.
    delete host;
    delete pki;
  }

  void SetUp() override {
    // Overrides and releases live in the host, which outlasts each test, so without these calls
    // one test's feed would leak into the next.
    host->call("DELETE", "/override");
    release({});
    std::ofstream(exe) << old_program;
    // Mode 0755, which the install test expects to find again on the replaced file.
    fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }

  // Fills in only what the caller left out, so an empty spec means the good 0.4.0 release and a
  // test names just the field it changes.
  static void release(bj::object spec) {
    if (!spec.contains("version")) spec["version"] = "0.4.0";
    if (!spec.contains("program")) spec["program"] = new_program;
    host->call("POST", "/release", spec);
  }

  sp::UpdaterConfig config() const {
    return {.endpoint = host->text("origin") + "/latest.json",
            .public_key = host->text("publicKey")};
  }

  // The running version is fixed at 0.3.0, so the release served by the host decides whether there
  // is an update.
  std::unique_ptr<sp::UpdaterPlugin> updater(sp::UpdaterConfig c) {
    return std::make_unique<sp::UpdaterPlugin>(
        std::move(c),
        sp::UpdaterTarget{
            .current_version = "0.3.0", .executable = exe, .executable_name = "pravik"},
        http, runtime);
  }

  static bj::value call(sp::UpdaterPlugin& u, const std::string& command, bj::object args = {}) {
    return call_plugin([&](const std::string& c, bj::object a,
                           pravik::shell::Responder r) { u.handle(c, std::move(a), std::move(r)); },
                       command, std::move(args));
  }

  // The executable as it was, and nothing written beside it.
  void expect_untouched() const {
    EXPECT_EQ(read_file(exe), old_program);
    // The executable is the directory's only entry, so a count of 1 rules out a leftover temporary
    // or backup.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }

  static inline pravik::test::TempDir* pki = nullptr;
  static inline pravik::test::FakeProcess* host = nullptr;
  pravik::test::TempDir dir;
  // Uses dir, so it must stay declared after it: members are initialized in the order of their
  // declaration.
  fs::path exe = dir.path() / "pravik";
  pravik::net::Runtime runtime;
  pravik::net::HttpClient http = *pravik::net::HttpClient::create();
};

TEST_F(Updater, ANewerSignedPackageInstallsAndKeepsTheMode) {
  auto u = updater(config());
  const bj::value offer = call(*u, "check");
  ASSERT_TRUE(offer.is_object()) << offer;
  EXPECT_TRUE(offer.at("rid").is_number());
  // The plug-in chooses the rid, so it is copied from the answer. Everything else is compared
  // exactly, and an additional field would fail as well.
  EXPECT_EQ(offer, bj::value({{"rid", offer.at("rid")},
                              {"version", "0.4.0"},
                              {"currentVersion", "0.3.0"},
                              {"body", "Test release made by the update fake."},
                              {"date", "2024-11-20T06:00:00Z"}}));
  const bj::object rid{{"rid", offer.at("rid")}};
  // A known rid is not enough: install needs a package that was downloaded before.
  EXPECT_EQ(call(*u, "install", rid),
            error_of("update install failed: version 0.4.0 has not been downloaded"));
  expect_untouched();
  EXPECT_EQ(call(*u, "download", rid), nullptr);
  expect_untouched();  // a download writes nothing
  EXPECT_EQ(call(*u, "install", rid), nullptr);
  EXPECT_EQ(read_file(exe), new_program);
  EXPECT_EQ(fs::status(exe).permissions(), fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(call(*u, "install", {{"rid", 999}}), error_of("no update with rid 999"));

  const auto downloads = host->log("path=/download/");
  ASSERT_TRUE(downloads);
  // A single request shows that install used the package download had fetched and did not ask the
  // host again.
  EXPECT_EQ(downloads->size(), 1u);
}

TEST_F(Updater, TheLegacySignatureFormVerifiesToo) {
  release({{"legacy", true}});
  auto u = updater(config());
  const bj::value offer = call(*u, "check");
  ASSERT_TRUE(offer.is_object()) << offer;
  EXPECT_EQ(call(*u, "download_and_install", {{"rid", offer.at("rid")}}), nullptr);
  EXPECT_EQ(read_file(exe), new_program);
}

TEST_F(Updater, AnyFailedCheckLeavesTheExecutableAlone) {
  // Each flag makes the host serve a release that is wrong in one way. The last text stops before
  // the key id, which is why the answers are compared by their beginning.
  const std::pair<const char*, std::string> cases[] = {
      {"flipByte", "update signature check failed: the file does not match its signature"},
      {"tamper", "update signature check failed: the file does not match its signature"},
      {"tamperComment",
       "update signature check failed: the trusted comment does not match its signature"},
      {"foreignKey", "update signature check failed: signed by another key (key id "},
  };
  for (const auto& [spec, text] : cases) {
    release({{spec, true}});
    auto u = updater(config());
    // The offer still appears, because the signature is checked only when the package is
    // downloaded.
    const bj::value offer = call(*u, "check");
    ASSERT_TRUE(offer.is_object()) << spec << ": " << offer;
    const bj::value failed = call(*u, "download_and_install", {{"rid", offer.at("rid")}});
    ASSERT_TRUE(failed.is_object() && failed.as_object().contains("error")) << failed;
    EXPECT_TRUE(std::string(failed.at("error").as_string()).starts_with(text)) << failed;
    // The rejected package must not count as downloaded, so install answers as it does before any
    // download.
    EXPECT_EQ(call(*u, "install", {{"rid", offer.at("rid")}}),
              error_of("update install failed: version 0.4.0 has not been downloaded"))
        << "a package that failed its check is never installed";
    expect_untouched();
  }
}

TEST_F(Updater, OnlyANewerVersionIsOffered) {
  auto u = updater(config());
  // In semantic versioning a pre-release comes before its release, so 0.3.0-rc.1 is older than
  // 0.3.0. By the same rule 0.3.1-beta.1 below is newer than 0.3.0 and is offered.
  for (const char* version : {"0.3.0", "0.2.9", "0.3.0-rc.1", "0.0.1"}) {
    release({{"version", version}});
    EXPECT_EQ(call(*u, "check"), nullptr) << version;
  }
  release({{"noUpdate", true}});
  EXPECT_EQ(call(*u, "check"), nullptr);
  release({{"version", "0.3.1-beta.1"}});
  EXPECT_EQ(call(*u, "check").at("version"), "0.3.1-beta.1");
  expect_untouched();
}

TEST_F(Updater, BadFeedsAndSettingsAnswerWhatIsWrong) {
  const std::string latest = host->text("origin") + "/latest.json";
  auto u = updater(config());
  // The feeds fail at successive stages: the HTTP status, the JSON, the version, and the package
  // for this platform.
  const std::pair<bj::object, std::string> feeds[] = {
      {{{"path", "/latest.json"}, {"status", 500}, {"bodyText", "oops"}},
       "update check failed: " + latest + " answered 500 Internal Server Error"},
      {{{"path", "/latest.json"}, {"status", 200}, {"bodyText", "{\"version\":"}},
       "update check failed: the feed is not JSON: "},
      {{{"path", "/latest.json"}, {"status", 200}, {"body", {{"version", "soon"}}}},
       "update check failed: the feed's version soon is not a semantic version"},
      {{{"path", "/latest.json"},
        {"status", 200},
        {"body", {{"version", "9.0.0"}, {"platforms", {{"windows-x86_64", {{"url", "x"}}}}}}}},
       "update check failed: version 9.0.0 has no package for " +
           sp::UpdaterTarget::default_platform()},
  };
  for (const auto& [override, text] : feeds) {
    // Removes the previous case's override, so that each check sees one bad feed alone.
    host->call("DELETE", "/override");
    host->call("POST", "/override", override);
    const bj::value got = call(*u, "check");
    ASSERT_TRUE(got.is_object() && got.as_object().contains("error")) << got;
    EXPECT_TRUE(std::string(got.at("error").as_string()).starts_with(text)) << got;
  }
  host->call("DELETE", "/override");

  // The endpoint can hold an error in place of an address, and check then answers with that error
  // as it stands.
  auto no_host = updater({.endpoint = pravik::fail("setting UPDATE_HOST is missing"),
                          .public_key = host->text("publicKey")});
  EXPECT_EQ(call(*no_host, "check"), error_of("setting UPDATE_HOST is missing"));
  // 148 + 4 = 152 characters, a multiple of 4, so this is well-formed Base64 and the refusal
  // concerns the decoded content.
  auto bad_key = updater({.endpoint = latest, .public_key = std::string(148, 'A') + "AA=="});
  EXPECT_EQ(call(*bad_key, "check"),
            error_of("setting UPDATE_PUBLIC_KEY is malformed: not a minisign public key"));
  expect_untouched();
}

TEST_F(Updater, TheFeedsCertificateIsVerified) {
  // The second host shares the PKI directory but is started with another certificate, while
  // SSL_CERT_FILE still names the CA file of the first.
  auto other = pravik::test::FakeProcess::start(
      {.kind = "update", .pki_dir = pki->path(), .args = {"--cert", "other"}});
  ASSERT_TRUE(other) << other.error();
  auto u = updater({.endpoint = (*other)->text("origin") + "/latest.json",
                    .public_key = (*other)->text("publicKey")});
  const bj::value got = call(*u, "check");
  ASSERT_TRUE(got.is_object() && got.as_object().contains("error")) << got;
  // The endpoint and key come from this same host, which leaves its certificate as the reason for
  // the failure.
  EXPECT_TRUE(std::string(got.at("error").as_string()).starts_with("update check failed: ")) << got;
  expect_untouched();
}

}  // namespace

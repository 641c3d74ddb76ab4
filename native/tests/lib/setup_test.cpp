#include "lib/setup.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "commands/dragon/cache_store.hpp"
#include "support/not_a_file.hpp"

namespace fs = std::filesystem;

TEST(OpenDragonCache, VersionFileAndItsLine) {
  struct Case {
    std::optional<std::string> file;  // none: no version.txt
    std::optional<std::string> version;
    std::string line;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt,
       "DDragon version: not yet resolved (will fetch on first asset request)\n"},
      {"14.23.1\n", "14.23.1", "DDragon version (cached): 14.23.1\n"},
      {"  14.23.1 \t\r\n", "14.23.1", "DDragon version (cached): 14.23.1\n"},
      {"", "", "DDragon version (cached): \n"},
      {" \n\t ", "", "DDragon version (cached): \n"},
      {"14.\xff\xfe", std::nullopt,
       "DDragon version: not yet resolved (will fetch on first asset request)\n"},
  };
  fs::path data = fs::path(std::getenv("TMPDIR")) / "setup_test";
  for (const auto& c : cases) {
    fs::remove_all(data);
    if (c.file) {
      fs::create_directories(data / "dragon_cache");
      std::ofstream(data / "dragon_cache" / "version.txt", std::ios::binary) << *c.file;
    }
    testing::internal::CaptureStdout();
    auto cache = pravik::open_dragon_cache(data);
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(cache.has_value()) << cache.error();
    EXPECT_EQ(cache->cache_dir, data / "dragon_cache");
    EXPECT_TRUE(fs::is_directory(cache->cache_dir));
    EXPECT_EQ(cache->version, c.version);
    EXPECT_EQ(printed, c.line);
  }
  fs::remove_all(data);
}

TEST(OpenDragonCache, ExistingContentStaysAndFailuresAreReported) {
  fs::path data = fs::path(std::getenv("TMPDIR")) / "setup_test_keep";
  fs::create_directories(data / "dragon_cache" / "ddragon");
  std::ofstream(data / "dragon_cache" / "ddragon" / "items.json") << "[]";
  testing::internal::CaptureStdout();
  ASSERT_TRUE(pravik::open_dragon_cache(data).has_value());
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(fs::exists(data / "dragon_cache" / "ddragon" / "items.json"));

  // A file where the directory should be.
  fs::path blocked = fs::path(std::getenv("TMPDIR")) / "setup_test_blocked";
  fs::remove_all(blocked);
  fs::create_directories(blocked);
  std::ofstream(blocked / "dragon_cache") << "x";
  auto r = pravik::open_dragon_cache(blocked);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("failed to create dragon cache dir"));
  fs::remove_all(data);
  fs::remove_all(blocked);
}

// Start-up reads "version.txt" on the main thread before the window shows anything: whatever
// stands in its place must count as no cached version at once, never hold start-up.
TEST(OpenDragonCache, AVersionFileThatIsNoSmallFileIsNoVersion) {
  using pravik::test::NotAFile;
  const fs::path data = fs::path(std::getenv("TMPDIR")) / "setup_test_not_a_file";
  for (const auto& c : pravik::test::not_a_file_cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data);
    NotAFile in_place(c.kind, data / "dragon_cache" / "version.txt",
                      pravik::dragon::max_version_file_bytes, "14.23.1");
    testing::internal::CaptureStdout();
    auto cache = pravik::open_dragon_cache(data);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(cache.has_value()) << cache.error();
    EXPECT_EQ(cache->version, std::nullopt);
    EXPECT_EQ(printed, "DDragon version: not yet resolved (will fetch on first asset request)\n");
  }
  fs::remove_all(data);
}

// What the dialog of a failed start says below "cannot start": the data directory is named only
// when it is what could not be used, and only when it could be resolved at all.
TEST(SetupErrorDetail, NamesTheDataDirectoryWhenThatFailed) {
  using pravik::SetupError;
  const fs::path dir = "/home/player/.local/share/com.ostrel.pravik";
  struct Case {
    SetupError error;
    std::optional<fs::path> data_dir;
    std::string detail;
  };
  const Case cases[] = {
      {{"failed to create dragon cache dir: Read-only file system", true},
       dir,
       "Its data directory cannot be used:\n" + dir.string() +
           "\n\nfailed to create dragon cache dir: Read-only file system"},
      {{"failed to resolve app data dir: no home directory", true},
       std::nullopt,
       "failed to resolve app data dir: no home directory"},
      {{"failed to spawn thread: Resource temporarily unavailable", false},
       dir,
       "failed to spawn thread: Resource temporarily unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.reason);
    EXPECT_EQ(pravik::setup_error_detail(c.error, c.data_dir), c.detail);
  }
}

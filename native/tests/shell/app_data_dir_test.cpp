#include "shell/app_data_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using pravik::shell::ensure_app_data_dir;
using pravik::shell::resolve_app_data_dir;

namespace {

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

fs::path scratch(const char* name) {
  auto dir = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(AppDataDir, FollowsXdgDataHomeThenHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    auto dir = resolve_app_data_dir("com.ostrel.pravik");
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(*dir, fs::path("/srv/data/com.ostrel.pravik"));
  }
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    ScopedEnv home("HOME", "/home/someone");
    auto dir = resolve_app_data_dir("com.ostrel.pravik");
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(*dir, fs::path("/home/someone/.local/share/com.ostrel.pravik"));
  }
  EXPECT_FALSE(resolve_app_data_dir(""));
  EXPECT_FALSE(resolve_app_data_dir("../escape"));
}

TEST(AppDataDir, CreatesTheDirectoryAndMissingParentsPrivate) {
  const auto base = scratch("app_data_dir");
  ScopedEnv xdg("XDG_DATA_HOME", (base / "deep/share").c_str());
  ::mode_t old_mask = ::umask(0);  // a lax umask must not widen the mode
  auto dir = ensure_app_data_dir("com.ostrel.pravik");
  ::umask(old_mask);
  ASSERT_TRUE(dir) << dir.error();
  EXPECT_TRUE(fs::is_directory(*dir));
  EXPECT_EQ(mode_of(*dir), 0700u);
  EXPECT_EQ(mode_of(base / "deep/share"), 0700u);
  // Existing content stays.
  std::ofstream(*dir / "keep.txt") << "x";
  auto again = ensure_app_data_dir("com.ostrel.pravik");
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(fs::exists(*dir / "keep.txt"));
  fs::remove_all(base);
}

TEST(AppDataDir, AFileInTheWayIsAnError) {
  const auto base = scratch("app_data_dir_file");
  fs::create_directories(base);
  std::ofstream(base / "com.ostrel.pravik") << "not a directory";
  ScopedEnv xdg("XDG_DATA_HOME", base.c_str());
  auto dir = ensure_app_data_dir("com.ostrel.pravik");
  EXPECT_FALSE(dir);
  fs::remove_all(base);
}

}  // namespace

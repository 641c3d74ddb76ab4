#include "shell/asset_scope.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using pravik::shell::AssetScope;

namespace {

constexpr std::size_t kLimit = 64 * 1024;

// A scratch tree:
//   allowed/a.png, allowed/sub/b.png, allowed/escape.png -> ../outside/secret.png,
//   allowed/inner.png -> sub/b.png, allowed/dir/, allowed/pipe.png (a FIFO without a writer),
//   allowed/pipe-link.png -> pipe.png
//   allowed-evil/c.png, outside/secret.png, outside/in.png -> ../allowed/a.png
class AssetScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("asset_scope_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* dir : {"allowed/sub", "allowed/dir", "allowed-evil", "outside"}) {
      fs::create_directories(root_ / dir);
    }
    write("allowed/a.png", "a");
    write("allowed/sub/b.png", "b");
    write("allowed-evil/c.png", "c");
    write("outside/secret.png", "secret");
    fs::create_symlink("../outside/secret.png", root_ / "allowed/escape.png");
    fs::create_symlink("sub/b.png", root_ / "allowed/inner.png");
    fs::create_symlink("../allowed/a.png", root_ / "outside/in.png");
    fs::create_directory_symlink("../outside", root_ / "allowed/linkdir");
    ASSERT_EQ(::mkfifo((root_ / "allowed/pipe.png").c_str(), 0600), 0);
    fs::create_symlink("pipe.png", root_ / "allowed/pipe-link.png");
    ASSERT_TRUE(scope_.allow_directory(root_ / "allowed", kLimit));
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  // The absolute path, percent-encoded whole as the page encodes it.
  std::string encoded(const std::string& relative) const {
    std::string out = "/";
    for (char c : (root_ / relative).string()) {
      if (c == '/') {
        out += "%2F";
      } else {
        out += c;
      }
    }
    return out;
  }

  fs::path root_;
  AssetScope scope_;
};

TEST_F(AssetScopeTest, ServesOnlyRegularFilesWhoseRealPathIsInside) {
  struct Case {
    std::string name;
    std::string request;
    const char* served;  // expected bytes, or null for refused
  };
  const std::string base = root_.string();
  const Case cases[] = {
      {"inside, encoded", encoded("allowed/a.png"), "a"},
      {"inside, plain slashes", base + "/allowed/sub/b.png", "b"},
      {"inside, mixed", "/" + base + "/allowed%2Fsub/b.png", "b"},
      {"link inside pointing inside", encoded("allowed/inner.png"), "b"},
      {"link outside pointing in", encoded("outside/in.png"), "a"},
      {"outside", encoded("outside/secret.png"), nullptr},
      {"parent segment", encoded("allowed/../outside/secret.png"), nullptr},
      {"parent segment that stays inside", encoded("allowed/sub/../a.png"), nullptr},
      {"encoded dots", "/" + base + "/allowed/%2E%2E/outside/secret.png", nullptr},
      {"NUL byte", encoded("allowed/a.png") + "%00.png", nullptr},
      {"NUL byte before a suffix", "/" + base + "/allowed/a.png%00", nullptr},
      {"malformed escape", encoded("allowed/a.png") + "%G1", nullptr},
      {"truncated escape", encoded("allowed/a.png") + "%2", nullptr},
      {"link inside pointing out", encoded("allowed/escape.png"), nullptr},
      {"directory link pointing out", encoded("allowed/linkdir/secret.png"), nullptr},
      {"directory", encoded("allowed/dir"), nullptr},
      {"FIFO without a writer", encoded("allowed/pipe.png"), nullptr},
      {"link to a FIFO", encoded("allowed/pipe-link.png"), nullptr},
      {"the allowed directory itself", encoded("allowed"), nullptr},
      {"nonexistent", encoded("allowed/missing.png"), nullptr},
      {"prefix trick", encoded("allowed-evil/c.png"), nullptr},
      {"relative", "/allowed/a.png", nullptr},
      {"empty", "", nullptr},
  };
  for (const auto& c : cases) {
    auto file = scope_.read(c.request);
    if (c.served) {
      ASSERT_TRUE(file) << c.name << ": " << file.error();
      EXPECT_EQ(file->bytes, c.served) << c.name;
      EXPECT_TRUE(file->path.is_absolute()) << c.name;
    } else {
      EXPECT_FALSE(file) << c.name << " was served";
    }
  }
}

// Opening a FIFO would wait for a writer; the read must come back at once, refused.
TEST_F(AssetScopeTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  auto file = scope_.read(encoded("allowed/pipe.png"));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), "asset is not a regular file");
}

// Files are read into memory whole: one larger than its directory allows is refused by its size,
// however large it claims to be (a sparse file may claim more than memory and disk together).
TEST_F(AssetScopeTest, AFileLargerThanTheLimitIsRefusedBeforeItIsRead) {
  struct Case {
    std::string name;
    std::uintmax_t size;
    bool served;
  };
  const Case cases[] = {
      {"empty", 0, true},
      {"at the limit", kLimit, true},
      {"one byte over", kLimit + 1, false},
      {"1 TiB, sparse", std::uintmax_t{1} << 40, false},
  };
  for (const auto& c : cases) {
    const std::string name = "allowed/" + std::to_string(c.size) + ".png";
    write(name, "");
    ASSERT_EQ(::truncate((root_ / name).c_str(), static_cast<off_t>(c.size)), 0) << c.name;
    auto served = scope_.read(encoded(name));
    if (c.served) {
      ASSERT_TRUE(served) << c.name << ": " << served.error();
      EXPECT_EQ(served->bytes, std::string(c.size, '\0')) << c.name;
    } else {
      ASSERT_FALSE(served) << c.name << " was served";
      EXPECT_EQ(served.error(), "asset is larger than 65536 bytes") << c.name;
    }
  }
}

TEST_F(AssetScopeTest, EmptyScopeRefusesEverything) {
  AssetScope empty;
  EXPECT_FALSE(empty.read(encoded("allowed/a.png")));
  EXPECT_FALSE(empty.read(encoded("outside/secret.png")));
}

TEST_F(AssetScopeTest, AllowingIsRecursiveAndNeedsAnExistingDirectory) {
  AssetScope scope;
  EXPECT_FALSE(scope.allow_directory(root_ / "missing", kLimit));
  EXPECT_FALSE(scope.allow_directory(root_ / "allowed/a.png", kLimit));
  ASSERT_TRUE(scope.allow_directory(root_ / "outside", kLimit));
  EXPECT_TRUE(scope.read(encoded("outside/secret.png")));
  EXPECT_FALSE(scope.read(encoded("allowed/sub/b.png")));
  // Nested allowances: a file inside both may be as large as the larger limit allows.
  write("outside/big.png", std::string(kLimit + 1, 'b'));
  EXPECT_FALSE(scope.read(encoded("outside/big.png")));
  ASSERT_TRUE(scope.allow_directory(root_, 2 * kLimit));
  EXPECT_TRUE(scope.read(encoded("outside/big.png")));
  // A directory allowed through a link counts by its real path.
  AssetScope linked;
  ASSERT_TRUE(linked.allow_directory(root_ / "allowed/linkdir", kLimit));
  EXPECT_TRUE(linked.read(encoded("outside/secret.png")));
}

}  // namespace

// The game-data cache store: atomic writes under failure, crash and contention, writes overtaken
// by a change of the cache, the version file, clearing the versioned part and removing a tree,
// file names for messages, the layout, and the pool variants.
#include "commands/dragon/cache_store.hpp"

#include "commands/dragon/dragon_state.hpp"
#include "net/runtime.hpp"

#include <gtest/gtest.h>

#include "support/file_age.hpp"
#include "support/temp_dir.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace pravik::dragon {
namespace {

using namespace std::string_literals;

// Gives each test a temporary directory of its own as the cache root, so no test sees files left
// by another.
class CacheStoreTest : public ::testing::Test {
 protected:
  // A file that cannot be opened reads as an empty string, just like an empty file. Tests that
  // must tell the two apart ask fs::exists.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Creates missing parents and replaces earlier content. The stream is a temporary that closes at
  // the end of the statement, so the bytes can be read back as soon as this returns.
  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Every file in the directory whose name ends with ".tmp".
  static std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      // extension() looks at the last dot only, so "items.json.17.tmp" counts. Subdirectories are
      // not searched.
      if (e.path().extension() == ".tmp") out.push_back(e.path().filename().string());
    }
    return out;
  }

  test::TempDir dir_;
  // Must stay declared after dir_: members are initialized in declaration order, and this one
  // reads dir_.
  const fs::path root_ = dir_.path();
};

// The three contents differ in length on purpose. The last is empty, so any byte left from the
// longer text before it would show, and an empty file counts as a successful write.
TEST_F(CacheStoreTest, WritesIntoMissingDirectoriesAndReplacesTheTarget) {
  const auto target = versioned_dir(root_) / "en_US" / "items.json";
  ASSERT_TRUE(atomic_write(target, "first").has_value());
  EXPECT_EQ(read(target), "first");
  ASSERT_TRUE(atomic_write(target, "second, longer").has_value());
  EXPECT_EQ(read(target), "second, longer");
  ASSERT_TRUE(atomic_write(target, "").has_value());
  EXPECT_EQ(read(target), "");
  EXPECT_TRUE(temporaries(target.parent_path()).empty());
}

TEST_F(CacheStoreTest, AFailureBeforeTheRenameLeavesTheOldFileAndNoTemporary) {
  const auto target = root_ / "queues.json";
  write(target, "old");
  // Starts as false, so the test also fails when the hook does not run or finds no temporary.
  bool hook_saw_complete_temporary = false;
  AtomicWriteHooks hooks;
  // Runs at the point where the new content is written but the target still holds the old one.
  // Returning an error here takes the same path as a commit that fails.
  hooks.before_rename = [&]() -> Result<void> {
    for (const auto& name : temporaries(root_)) {
      // Reading "new" back through a second stream shows that the bytes have left the writer's own
      // buffer before the rename.
      hook_saw_complete_temporary = name.starts_with("queues.json.") && read(root_ / name) == "new";
    }
    return Error{"injected"};
  };
  const auto r = atomic_write(target, "new", hooks);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "commit cache file: injected");
  EXPECT_TRUE(hook_saw_complete_temporary);
  EXPECT_EQ(read(target), "old");
  EXPECT_TRUE(temporaries(root_).empty());
}

// The child process does the write and dies in the hook, and the parent then inspects the
// directory the child left behind.
TEST_F(CacheStoreTest, ACrashBeforeTheRenameLeavesTheOldFileIntact) {
  const auto target = root_ / "items.json";
  write(target, "old");
  // One mebibyte, so that a temporary which was only partly written out would be visibly shorter
  // than the content.
  const std::string big(1 << 20, 'n');
  // The child gets a copy of the memory, so a counter used for names stands at the same value in
  // both processes.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicWriteHooks hooks;
    hooks.before_rename = []() -> Result<void> {
      ::raise(SIGKILL);
      // Present only to satisfy the return type: SIGKILL cannot be caught, so neither this nor any
      // cleanup in the child runs.
      return {};
    };
    (void)atomic_write(target, big, hooks);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells death by signal from a normal exit, which would mean that the hook was not reached.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(read(target), "old");
  // The dead writer's temporary stays, complete, beside the untouched target.
  const auto left = temporaries(root_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(read(root_ / left[0]), big);

  // This process shares the dead child's counter value; its write takes another name.
  ASSERT_TRUE(atomic_write(target, "after").has_value());
  EXPECT_EQ(read(target), "after");
  // The list is unchanged: the dead child's file was not reused, and the parent's own temporary is
  // gone.
  EXPECT_EQ(temporaries(root_), left);

  // Once stale, the next opening of the cache removes it.
  ASSERT_TRUE(test::make_old(root_ / left[0], std::chrono::minutes(2)));
  // Age decides here, not ownership: the file was made by another process and is removed once it
  // has been made two minutes old.
  remove_stale_temporaries(root_);
  EXPECT_TRUE(temporaries(root_).empty());
  EXPECT_EQ(read(target), "after");
}

// Several threads replace one target while another keeps reading it. Each read must give one
// writer's content in full.
TEST_F(CacheStoreTest, ConcurrentWritersNeverTearTheTarget) {
  const auto target = root_ / "runes.json";
  constexpr int writers = 8, rounds = 25;
  std::vector<std::string> contents;
  for (int w = 0; w < writers; ++w) {
    // Each writer has its own letter and its own length, from 65536 bytes of "a" to 65536 + 7 *
    // 4099 = 94229 bytes of "h". A mix of two writers or a cut-off file therefore equals none of
    // them.
    contents.push_back(std::string(std::size_t(64 * 1024 + w * 4099), char('a' + w)));
  }
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, failed{0};
  std::thread reader([&] {
    while (!done) {
      const std::string seen = read(target);
      if (seen.empty()) continue;  // not written yet
      bool whole = false;
      for (const auto& c : contents) whole = whole || seen == c;
      if (!whole) ++torn;
    }
  });
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    // w is captured by value because the loop goes on changing it; the shared contents are only
    // read.
    threads.emplace_back([&, w] {
      for (int i = 0; i < rounds; ++i) {
        if (!atomic_write(target, contents[std::size_t(w)])) ++failed;
      }
    });
  }
  // The writers are joined before the flag is set, so the reader covers their whole run, and the
  // reader is joined before its counter is checked.
  for (auto& t : threads) t.join();
  done = true;
  reader.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(torn, 0);
  const std::string last = read(target);
  // Which writer commits last is not fixed, so any one of the complete contents is accepted.
  EXPECT_NE(std::find(contents.begin(), contents.end(), last), contents.end());
  EXPECT_TRUE(temporaries(root_).empty());
}

TEST_F(CacheStoreTest, ReportsEachFailingStep) {
  // A regular file where a directory is needed makes creating the parents fail, before any
  // temporary can be made.
  write(root_ / "file", "x");
  const auto under_file = atomic_write(root_ / "file" / "sub" / "a.json", "x");
  ASSERT_FALSE(under_file.has_value());
  EXPECT_TRUE(under_file.error().starts_with("create cache dir: ")) << under_file.error();

  // The first two have no usable file name, and the third contains a byte that is not valid UTF-8.
  // All are turned down with the same text.
  for (const fs::path& p : {root_ / "..", fs::path("/"), root_ / "bad\xff.json"}) {
    const auto r = atomic_write(p, "x");
    ASSERT_FALSE(r.has_value()) << p;
    EXPECT_EQ(r.error(), "invalid cache file name") << p;
  }

  // Mode 0500 allows entering and listing but not creating entries, so the step that fails is
  // writing the temporary.
  fs::create_directories(root_ / "locked");
  ::chmod((root_ / "locked").c_str(), 0500);
  if (::access((root_ / "locked").c_str(), W_OK) != 0) {  // root may write anyway
    const auto r = atomic_write(root_ / "locked" / "a.json", "x");
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().starts_with("write cache tmp: ")) << r.error();
  }
  ::chmod((root_ / "locked").c_str(), 0700);

  // A directory in the target's place: the rename fails, the directory and its content stay.
  write(root_ / "occupied" / "inside", "kept");
  const auto r = atomic_write(root_ / "occupied", "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("commit cache file: ")) << r.error();
  EXPECT_EQ(read(root_ / "occupied" / "inside"), "kept");
  EXPECT_TRUE(temporaries(root_).empty());
}

TEST_F(CacheStoreTest, ConditionalWriteOvertakenLeavesNothingInTheCache) {
  // When the content stops being current: the calls of `current` answer yes until then.
  struct Case {
    std::string name;
    int yes;                 // calls answered yes
    bool clear_at_last_yes;  // the versioned tree is cleared and its directory made again then
    bool target_dir_exists;  // as it is when the write ends
  };
  // With 0 the first call already says no and not even the directory is made. With 1 the directory
  // exists by the time of the refusal, and the temporary must be gone again. With 2 the second
  // call clears the tree and still answers yes, so the write goes on although its directory has
  // been replaced; the outcome must still be superseded and not an error.
  const Case cases[] = {
      {"before anything is made", 0, false, false},
      {"just before the rename", 1, false, true},
      {"between the last check and the rename", 2, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the root too, so each case starts from nothing and the check for the directory is
    // not met by an earlier one.
    fs::remove_all(root_);
    const fs::path dir = versioned_dir(root_) / "item";
    const fs::path target = dir / "1001.png";
    int calls = 0;
    const std::function<bool()> current = [&] {
      // Counts first, then compares: with yes = 1, call 1 passes and call 2 is refused, as are all
      // later ones.
      if (++calls > c.yes) return false;
      if (calls == c.yes && c.clear_at_last_yes) {
        clear_versioned_cache(root_);
        fs::create_directories(dir);  // as a store of the next cache makes it
      }
      return true;
    };
    auto written = atomic_write_if(target, "old version's icon", current);
    ASSERT_TRUE(written.has_value()) << written.error();
    // Being overtaken is a successful result with its own value, so callers can tell it from a
    // failed write.
    EXPECT_EQ(*written, Commit::superseded);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(fs::exists(dir), c.target_dir_exists);
    if (fs::exists(dir)) {
      EXPECT_TRUE(fs::is_empty(dir));
    }
    // The name under which the versioned tree would be set aside while it is cleared. It must not
    // be left behind.
    EXPECT_EQ(fs::exists(root_ / "ddragon" / "versioned.old"), false);
  }

  const auto target = root_ / "queues.json";
  auto written = atomic_write_if(target, "current", [] { return true; });
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(*written, Commit::stored);
  EXPECT_EQ(read(target), "current");
}

TEST_F(CacheStoreTest, RemovesATreeAfterMovingItAside) {
  // A false result stands for success, and a tree that is not there counts as removed.
  EXPECT_FALSE(remove_tree(root_ / "absent"));
  write(root_ / "tree" / "a" / "b.png", "png");
  // A non-empty directory already holding the aside name would block a rename onto it, so it has
  // to be cleared as well.
  write(root_ / "tree.old" / "left.png", "left by a run that ended midway");
  EXPECT_FALSE(remove_tree(root_ / "tree"));
  EXPECT_TRUE(fs::is_empty(root_));
}

TEST_F(CacheStoreTest, ReadsTheCachedVersionTrimmed) {
  EXPECT_EQ(read_cached_version(root_), std::nullopt);
  struct Case {
    std::string bytes;
    std::optional<std::string> expected;
  };
  // An empty text is a version value of its own, while bytes that are not UTF-8 give no value at
  // all. Blanks inside the text stay. The literal with Unicode blanks is split because "14" right
  // after \x80 would be taken as more hex digits.
  const std::vector<Case> cases{
      {"14.23.1\n", "14.23.1"},
      {"  \t14.23.1 \r\n", "14.23.1"},
      {"\xC2\xA0\xE3\x80\x80"
       "14.23.1\xE2\x80\xA8",
       "14.23.1"},  // no-break, ideographic, line sep
      {"14.23 beta", "14.23 beta"},
      {"", ""},
      {" \n\t ", ""},
      {"14.\xff", std::nullopt},
  };
  for (const auto& c : cases) {
    write(version_file(root_), c.bytes);
    EXPECT_EQ(read_cached_version(root_), c.expected) << c.bytes;
  }
  fs::remove(version_file(root_));
  // A directory in place of the version file cannot be read and counts as no version.
  fs::create_directories(version_file(root_));
  EXPECT_EQ(read_cached_version(root_), std::nullopt);
}

// Writes killed midway leave their temporaries ("<name>.<n>.tmp") anywhere in the tree; opening
// the cache removes the stale ones and nothing else. One a few seconds old may belong to a write
// under way (another process of the program), so it stays.
TEST_F(CacheStoreTest, RemovesOnlyStaleTemporariesOfItsOwnPattern) {
  // The file in here matches the pattern and is old enough, so only its place outside the root may
  // keep it.
  test::TempDir outside;
  write(outside.path() / "kept.png.1.tmp", "outside");
  ASSERT_TRUE(test::make_old(outside.path() / "kept.png.1.tmp", std::chrono::minutes(2)));
  struct Entry {
    std::string path;
    bool removed;
  };
  // The pattern needs a non-empty name, a dot, digits only and a lower-case ".tmp" at the end.
  // ".0.tmp" lacks the name, "x..tmp" the digits, and "x.1a.tmp" has a letter among them.
  const Entry entries[] = {
      {"version.txt.0.tmp", true},
      {"ddragon/versioned/en_US/items.json.17.tmp", true},
      {"cdragon/deep/er/icon.png.123456789012.tmp", true},
      {"ddragon/versioned/en_US/items.json", false},
      {"cdragon/a.tmp", false},
      {"cdragon/.0.tmp", false},
      {"cdragon/x..tmp", false},
      {"cdragon/x.1a.tmp", false},
      {"cdragon/x.1.tmp.png", false},
      {"cdragon/x.1.TMP", false},
      {".settings.json.a1B2c3", false},
      {"cdragon/dir.4.tmp/", false},  // a directory
      {"cdragon/link.5.tmp", false},  // a link to a file outside
      {"cdragon/linked-dir", false},  // a link to a directory outside: not entered
      {"ddragon/static/young.png.3.tmp", false},
  };
  for (const auto& e : entries) {
    const fs::path p = root_ / e.path;
    if (e.path.ends_with("/")) {
      fs::create_directories(p);
    } else if (e.path.ends_with("link.5.tmp")) {
      fs::create_directories(p.parent_path());
      fs::create_symlink(outside.path() / "kept.png.1.tmp", p);
    } else if (e.path.ends_with("linked-dir")) {
      fs::create_directory_symlink(outside.path(), p);
    } else {
      write(p, "partial");
    }
    // Every other entry is made two minutes old, so one that stays does so for its name or type
    // and not for its age.
    const bool young = e.path.find("young") != std::string::npos;
    ASSERT_TRUE(test::make_old(p, std::chrono::seconds(young ? 5 : 120))) << e.path;
  }
  remove_stale_temporaries(root_);
  for (const auto& e : entries) {
    // symlink_status does not follow links, so this asks about the link itself and not about the
    // file it points to.
    EXPECT_EQ(fs::symlink_status(root_ / e.path).type() == fs::file_type::not_found, e.removed)
        << e.path;
  }
  EXPECT_EQ(read(outside.path() / "kept.png.1.tmp"), "outside");
}

TEST_F(CacheStoreTest, ClearsOnlyTheVersionedPart) {
  clear_versioned_cache(root_);  // nothing there: nothing happens
  write(versioned_dir(root_) / "en_US" / "items.json", "x");
  write(static_dir(root_) / "profileicon" / "1.png", "png");
  write(cdragon_dir(root_) / "abilities" / "q.png", "png");
  write(version_file(root_), "14.23.1");
  // The version file survives this call, so clearing does not by itself record that the version
  // changed.
  clear_versioned_cache(root_);
  EXPECT_FALSE(fs::exists(versioned_dir(root_)));
  EXPECT_TRUE(fs::exists(static_dir(root_) / "profileicon" / "1.png"));
  EXPECT_TRUE(fs::exists(cdragon_dir(root_) / "abilities" / "q.png"));
  EXPECT_TRUE(fs::exists(version_file(root_)));
}

TEST(CacheLayout, NamesItsPathsAndFiles) {
  const fs::path data = "/home/u/.local/share/com.ostrel.pravik";
  const fs::path root = cache_root(data);
  EXPECT_EQ(root, data / "dragon_cache");
  EXPECT_EQ(version_file(root), root / "version.txt");
  EXPECT_EQ(versioned_dir(root), root / "ddragon/versioned");
  EXPECT_EQ(static_dir(root), root / "ddragon/static");
  EXPECT_EQ(cdragon_dir(root), root / "cdragon");

  // Yields the last named component, past a trailing slash. Where there is none, or it is not
  // valid UTF-8, "?" takes its place, so a message still has something to print.
  EXPECT_EQ(cache_file_name(root / "ddragon/versioned/items.json"), "items.json");
  EXPECT_EQ(cache_file_name("items.json"), "items.json");
  EXPECT_EQ(cache_file_name("dir/items.json/"), "items.json");
  EXPECT_EQ(cache_file_name("/"), "?");
  EXPECT_EQ(cache_file_name(""), "?");
  EXPECT_EQ(cache_file_name("dir/.."), "?");
  EXPECT_EQ(cache_file_name("dir/bad\xff"), "?");
}

// The variants that take a runtime return awaitables, and block_on runs each to its end before the
// result is checked.
TEST_F(CacheStoreTest, PoolVariantsRunOnTheBlockingPool) {
  net::Runtime runtime;
  const auto target = versioned_dir(root_) / "summoner.json";
  auto written = runtime.block_on(atomic_write(runtime, target, "{}"));
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(read(target), "{}");

  write(version_file(root_), "15.1.1\n");
  EXPECT_EQ(runtime.block_on(read_cached_version(runtime, root_)), "15.1.1");
  runtime.block_on(clear_versioned_cache(runtime, root_));
  EXPECT_FALSE(fs::exists(target));
  write(root_ / "a.json.9.tmp", "partial");
  ASSERT_TRUE(test::make_old(root_ / "a.json.9.tmp", std::chrono::minutes(2)));
  runtime.block_on(remove_stale_temporaries(runtime, root_));
  EXPECT_FALSE(fs::exists(root_ / "a.json.9.tmp"));

  // The pool is not the io thread that runs the task.
  bool on_pool = false;
  // The runtime and the flag come in as parameters, not captures: a coroutine keeps its parameters
  // in its frame but reaches captures through the closure object, which must then outlive it.
  runtime.block_on([](net::Runtime& rt, bool& out) -> boost::asio::awaitable<void> {
    out = co_await rt.run_blocking([&rt] { return rt.in_blocking_thread(); });
  }(runtime, on_pool));
  EXPECT_TRUE(on_pool);
}

TEST(DragonState, HandsOutItsPartsUnderTheShortLock) {
  auto client = net::HttpClient::create();
  ASSERT_TRUE(client.has_value()) << client.error();
  DragonStateWrapper state("/cache/dragon_cache", "14.23.1", *client);
  const auto parts = state_parts(state);
  EXPECT_EQ(parts.cache_dir, "/cache/dragon_cache");

  // The callback returns a copy of the string, so no reference to the guarded state leaves
  // with_inner.
  EXPECT_EQ(state.with_inner([](DragonState& s) { return s.version; }), "14.23.1");
  EXPECT_FALSE(state.with_inner([](DragonState& s) { return s.version_check_time.has_value(); }));
  // The callback gets the state by reference, so these changes are seen by the next call.
  state.with_inner([](DragonState& s) {
    s.version = "15.1.1";
    s.version_check_time = std::chrono::steady_clock::now();
  });
  EXPECT_EQ(state.with_inner([](DragonState& s) { return s.version; }), "15.1.1");
  EXPECT_EQ(state.fetch_lock().queued(), 0u);
}

}  // namespace
}  // namespace pravik::dragon

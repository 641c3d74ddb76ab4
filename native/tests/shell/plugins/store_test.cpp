// The key-value store plug-in over a private folder.
#include "shell/plugins/store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "plugin_call.hpp"
#include "support/file_age.hpp"
#include "support/not_a_file.hpp"
#include "support/temp_dir.hpp"

namespace bj = boost::json;
namespace fs = std::filesystem;
using pravik::shell::plugins::StoreService;
using pravik::test::call_plugin;
using pravik::test::error_of;
using pravik::test::read_file;

namespace {

// Drives StoreService through its commands and compares both the replies and what is on disk. A
// test opens a service over its own temporary directory, sends load to get a numeric rid, and
// passes that rid to later commands such as set, get and save. Several tests destroy the service
// on purpose, because that flushes waiting changes and lets a second service play the next run.
// Two tests fork a child that runs its own service and reports to the parent over a pipe.
void write(const fs::path& p, std::string_view text) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // text can be read back at once. An existing file is truncated first.
  std::ofstream(p, std::ios::binary) << text;
}

// Sorted because directory_iterator gives entries in no fixed order, so two listings could not be
// compared otherwise.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// gtest builds a new fixture for each test, so dir starts out fresh. It also outlives the
// services, which are locals of the test bodies and may still write to it while they are
// destroyed.
class Store : public ::testing::Test {
 protected:
  // Each call builds a separate service over the same directory. The second argument lists the
  // file names the page may not open. The lambda captures the fixture, so the service must not
  // outlive it.
  std::unique_ptr<StoreService> open() {
    return std::make_unique<StoreService>([this] { return pravik::Result<fs::path>(dir.path()); },
                                          std::vector<std::string>{"native-settings.json"});
  }
  // A failed command does not throw: its error comes back as a value too, which tests compare with
  // error_of.
  bj::value call(StoreService& store, const std::string& command, bj::object args = {}) {
    return call_plugin(
        [&](const std::string& c, bj::object a, pravik::shell::Responder r) {
          store.handle(c, std::move(a), std::move(r));
        },
        command, std::move(args));
  }
  // The file's object once it holds `key`, within a generous deadline (autosave runs later).
  bj::value file_once_it_has(const std::string& name, const std::string& key) {
    // 500 tries with pauses of 20 ms give about 10 seconds before giving up.
    for (int i = 0; i < 500; ++i) {
      bj::error_code ec;
      // With an error code, text that is not valid JSON yet means another try instead of an
      // exception that ends the test.
      auto doc = bj::parse(read_file(dir.path() / name), ec);
      if (!ec && doc.is_object() && doc.as_object().contains(key)) return doc;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Null can never equal the object a caller expects, so a timeout shows up as a failed
    // comparison.
    return nullptr;
  }

  pravik::test::TempDir dir;
};

// A stored null and a missing key both read as null, so get answers a pair whose second element
// says whether the key exists.
TEST_F(Store, AbsentAndNullAreTwoThings) {
  auto store = open();
  const bj::value rid = call(*store, "load", {{"path", "settings.json"}});
  ASSERT_TRUE(rid.is_number()) << rid;
  EXPECT_FALSE(fs::exists(dir.path() / "settings.json")) << "created before the first save";

  EXPECT_EQ(call(*store, "set", {{"rid", rid}, {"key", "nothing"}, {"value", nullptr}}), nullptr);
  EXPECT_EQ(call(*store, "get", {{"rid", rid}, {"key", "nothing"}}), bj::parse("[null,true]"));
  EXPECT_EQ(call(*store, "get", {{"rid", rid}, {"key", "absent"}}), bj::parse("[null,false]"));
  EXPECT_EQ(call(*store, "has", {{"rid", rid}, {"key", "nothing"}}), true);
  EXPECT_EQ(call(*store, "has", {{"rid", rid}, {"key", "absent"}}), false);
  // delete reports whether there was a key to remove, hence true and then false for the same key.
  EXPECT_EQ(call(*store, "delete", {{"rid", rid}, {"key", "nothing"}}), true);
  EXPECT_EQ(call(*store, "delete", {{"rid", rid}, {"key", "nothing"}}), false);
  EXPECT_EQ(call(*store, "get", {{"rid", rid}, {"key", "nothing"}}), bj::parse("[null,false]"));
}

TEST_F(Store, KeepsKeyOrderAndKeysThePageNeverTouches) {
  write(dir.path() / "settings.json", R"({"zeta":{"deep":[1,2]},"alpha":1})");
  auto store = open();
  // With autosave off, the explicit save below is what writes the file, so its content and mode
  // are that call's work.
  const bj::value rid = call(*store, "load", {{"path", "settings.json"}, {"autoSave", false}});
  // This load passes no autoSave, yet it gets the rid of the store that is already open.
  EXPECT_EQ(call(*store, "load", {{"path", "settings.json"}}), rid) << "one store per file";
  EXPECT_EQ(call(*store, "get_store", {{"path", "settings.json"}}), rid);
  // get_store only looks up: a name that was not loaded answers null.
  EXPECT_EQ(call(*store, "get_store", {{"path", "accounts.json"}}), nullptr);

  call(*store, "set", {{"rid", rid}, {"key", "mid"}, {"value", bj::parse(R"({"a":"</script>"})")}});
  // Overwriting a key keeps its place. alpha stays second with its new value, while the new key
  // mid goes to the end.
  call(*store, "set", {{"rid", rid}, {"key", "alpha"}, {"value", 2}});
  EXPECT_EQ(call(*store, "keys", {{"rid", rid}}), bj::parse(R"(["zeta","alpha","mid"])"));
  EXPECT_EQ(call(*store, "values", {{"rid", rid}}),
            bj::parse(R"([{"deep":[1,2]},2,{"a":"</script>"}])"));
  EXPECT_EQ(call(*store, "entries", {{"rid", rid}}),
            bj::parse(R"([["zeta",{"deep":[1,2]}],["alpha",2],["mid",{"a":"</script>"}]])"));
  EXPECT_EQ(call(*store, "length", {{"rid", rid}}), 3);
  EXPECT_EQ(call(*store, "save", {{"rid", rid}}), nullptr);
  // Boost.JSON compares objects without regard to key order, so this checks the saved content; the
  // order is covered by keys, values and entries above.
  EXPECT_EQ(bj::parse(read_file(dir.path() / "settings.json")),
            bj::parse(R"({"zeta":{"deep":[1,2]},"alpha":2,"mid":{"a":"</script>"}})"));
  // The file was created with whatever mode the umask allowed. After a save it must be 0600,
  // readable and writable by its owner alone.
  EXPECT_EQ(fs::status(dir.path() / "settings.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A second service (the next run) reads what the first wrote.
  store.reset();
  auto next = open();
  const bj::value again = call(*next, "load", {{"path", "settings.json"}});
  EXPECT_EQ(call(*next, "get", {{"rid", again}, {"key", "mid"}}),
            bj::parse(R"([{"a":"</script>"},true])"));
}

TEST_F(Store, ClearResetAndReload) {
  write(dir.path() / "s.json", R"({"a":1,"b":2})");
  auto store = open();
  const bj::value rid = call(*store, "load", {{"path", "s.json"}, {"autoSave", false}});
  // c exists only in memory, so the reload below has something to drop.
  call(*store, "set", {{"rid", rid}, {"key", "c"}, {"value", 3}});
  EXPECT_EQ(call(*store, "reload", {{"rid", rid}}), nullptr);
  EXPECT_EQ(call(*store, "keys", {{"rid", rid}}), bj::parse(R"(["a","b"])"))
      << "reload drops what was not saved";
  // The reloaded store holds a and b. Each round adds x first, so that reset also has something to
  // remove after clear has emptied the store.
  for (const char* command : {"clear", "reset"}) {
    call(*store, "set", {{"rid", rid}, {"key", "x"}, {"value", 1}});
    EXPECT_EQ(call(*store, command, {{"rid", rid}}), nullptr);
    EXPECT_EQ(call(*store, "length", {{"rid", rid}}), 0) << command;
  }
  EXPECT_EQ(read_file(dir.path() / "s.json"), R"({"a":1,"b":2})") << "no autosave was asked for";
}

TEST_F(Store, AFileThatIsNoObjectFailsItsLoadAndStaysAsItWas) {
  // Valid JSON of another type fails with the same message as broken text. An object that names a
  // key twice and an empty file are refused as well.
  for (std::string_view text :
       {"[1,2]", "null", "\"text\"", "{\"a\":1,", "{\"a\":1,\"a\":2}", ""}) {
    write(dir.path() / "settings.json", text);
    auto store = open();
    EXPECT_EQ(call(*store, "load", {{"path", "settings.json"}}),
              error_of("store settings.json is not a JSON object"))
        << text;
    // Destroying the service before the file is read means that a write made on shutdown would be
    // noticed too.
    store.reset();
    EXPECT_EQ(read_file(dir.path() / "settings.json"), text);
  }
}

// A store file is read on the store's one thread, which every store call waits on: whatever
// stands in its place fails its load at once with the store's own error, and is left as it is.
TEST_F(Store, WhatIsNoSmallFileFailsItsLoadAtOnceAndStaysAsItWas) {
  using pravik::test::NotAFile;
  using pravik::test::NotAFileKind;
  const fs::path file = dir.path() / "settings.json";
  for (const auto& c : pravik::test::not_a_file_cases) {
    SCOPED_TRACE(c.name);
    // A local of the loop body, so each case puts its own kind of entry in the store's place.
    NotAFile in_place(c.kind, file, pravik::shell::plugins::kMaxStoreBytes, R"({"a":1})");
    // symlink_status describes the entry itself without following it, so a link is compared as a
    // link and not as its target.
    const fs::file_status before = fs::symlink_status(file);
    auto store = open();
    // The limit is 16 MiB: 16 * 1024 * 1024 = 16777216.
    const std::string why = c.kind == NotAFileKind::oversized ? "is larger than 16777216 bytes"
                                                              : "is not a regular file";
    EXPECT_EQ(call(*store, "load", {{"path", "settings.json"}}),
              error_of("store settings.json " + why));
    // Another store still loads afterwards, which shows that the failed load did not leave the
    // store's thread blocked.
    EXPECT_TRUE(call(*store, "load", {{"path", "accounts.json"}}).is_number());
    store.reset();
    EXPECT_EQ(fs::symlink_status(file).type(), before.type());
    if (c.kind == NotAFileKind::oversized) {
      // One byte over the limit is enough for a refusal, and the file must not have been cut down
      // to fit.
      EXPECT_EQ(fs::file_size(file), pravik::shell::plugins::kMaxStoreBytes + 1);
    }
  }
}

// What the store writes must load again: a save beyond the load's limit is refused.
TEST_F(Store, ASaveLargerThanALoadTakesIsRefused) {
  write(dir.path() / "big.json", R"({"kept":true})");
  auto store = open();
  const bj::value rid = call(*store, "load", {{"path", "big.json"}, {"autoSave", false}});
  // The string alone is as long as the limit allows, so the quotes, the key and the braces around
  // it push the text over. The set itself succeeds, as the limit is applied on saving.
  call(*store, "set",
       {{"rid", rid},
        {"key", "blob"},
        {"value", std::string(pravik::shell::plugins::kMaxStoreBytes, 'x')}});
  EXPECT_EQ(call(*store, "save", {{"rid", rid}}),
            error_of("store big.json cannot be saved: larger than 16777216 bytes"));
  EXPECT_EQ(read_file(dir.path() / "big.json"), R"({"kept":true})");
  // A refused save leaves the store usable under the same rid: once the large value is gone, the
  // next save goes through.
  call(*store, "delete", {{"rid", rid}, {"key", "blob"}});
  EXPECT_EQ(call(*store, "save", {{"rid", rid}}), nullptr);
}

// A disk that takes no more bytes (here a file size limit, which holds for root too): the save
// answers why, which is what the page shows the player; the file keeps what it held and no
// temporary stays beside it; the store keeps the change, and the next save once the disk takes
// bytes again writes it. Run in a child process, whose limit ends with it.
TEST_F(Store, ASaveTheDiskRefusesAnswersWhyAndKeepsTheChange) {
  // Kept as exact text, so that even a rewrite with equal content but other formatting would be
  // noticed.
  const std::string before = R"({"autoImport":{"enabled":true},"other":1})";
  write(dir.path() / "settings.json", before);
  int out[2];
  // The pipe has to exist before the fork for both processes to share it. The child writes its
  // report to out[1] and the parent reads it from out[0].
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. The hard limit stays as it was, so the child may raise the
    // soft one again later without special rights.
    const rlim_t unlimited = limit.rlim_cur;
    // Eight bytes are fewer than the store's JSON needs, so the save cannot finish.
    limit.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // A failed expectation in the child would not reach the parent's gtest, so the child only
    // collects results. Their order is a contract with the checks at the end: refused save, value
    // in memory, file text, number of directory entries, second save.
    bj::array seen;
    {
      // Built after the fork, because only the forking thread exists in the child and a service
      // made earlier would have lost its worker thread there.
      StoreService store([this] { return pravik::Result<fs::path>(dir.path()); }, {});
      auto handler = [&](const std::string& c, bj::object a, pravik::shell::Responder r) {
        store.handle(c, std::move(a), std::move(r));
      };
      const bj::value rid = call_plugin(handler, "load", {{"path", "settings.json"}});
      call_plugin(handler, "set",
                  {{"rid", rid}, {"key", "autoImport"}, {"value", bj::object{{"enabled", false}}}});
      seen.push_back(call_plugin(handler, "save", {{"rid", rid}}));
      seen.push_back(call_plugin(handler, "get", {{"rid", rid}, {"key", "autoImport"}}));
      // The file is read and the directory counted while the limit still holds, so both show the
      // state the failed save left.
      seen.push_back(bj::value(read_file(dir.path() / "settings.json")));
      seen.push_back(bj::value(names_in(dir.path()).size()));
      limit.rlim_cur = unlimited;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // No set comes between the two saves, so this one can only succeed in writing the change if
      // the store kept it after the failure.
      seen.push_back(call_plugin(handler, "save", {{"rid", rid}}));
    }
    const std::string text = bj::serialize(seen);
    // The child leaves through _exit because returning into gtest would remove the directory the
    // parent still needs and run further tests twice. A short write gives exit status 1, which the
    // parent checks.
    const bool sent = ::write(out[1], text.data(), text.size()) == ssize_t(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  // read returns 0 only when every write end is closed, so the parent closes its own copy first;
  // otherwise this loop would never end. Reading before waitpid also keeps a child with a long
  // report from blocking on a full pipe.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const bj::array seen = bj::parse(text).as_array();
  ASSERT_EQ(seen.size(), 5u) << text;
  EXPECT_EQ(seen[0], error_of("store settings.json cannot be saved: write: File too large"));
  EXPECT_EQ(seen[1], bj::parse(R"([{"enabled":false},true])"));
  EXPECT_EQ(seen[2], bj::value(before));
  EXPECT_EQ(seen[3], bj::value(1)) << "no temporary file stays beside the store";
  EXPECT_EQ(seen[4], nullptr);
  // Read by the parent after the child has ended: the second save wrote the changed key and kept
  // the other one.
  EXPECT_EQ(bj::parse(read_file(dir.path() / "settings.json")),
            bj::parse(R"({"autoImport":{"enabled":false},"other":1})"));
}

// A save killed midway leaves its temporary (".<name>.XXXXXX"). Opening that store removes the
// stale ones of its own name; nothing else goes, and a temporary young enough to belong to a save
// under way in another process stays.
TEST_F(Store, OpeningAStoreRemovesTheTemporariesKilledSavesOfItLeft) {
  const fs::path d = dir.path();
  write(d / "outside.txt", "kept");
  // A directory entry and which of the two loads should remove it. With both flags false it must
  // survive both loads.
  struct Entry {
    std::string name;
    bool removed_by_settings;
    bool removed_by_accounts;
  };
  // An entry goes only if its name is a dot, the store's file name, a dot and six letters or
  // digits, and it is an old regular file. Most rows break just one of these conditions.
  const std::vector<Entry> entries = {
      {".settings.json.a1B2c3", true, false},
      {".settings.json.ZZ9yy0", true, false},
      {".accounts.json.a1B2c3", false, true},
      {".settings.json.a1B2c", false, false},       // five characters, not six
      {".settings.json.a1B2c3d", false, false},     // seven
      {".settings.json.a-B2c3", false, false},      // not a letter or digit
      {".settings.json.a1B2c3.bak", false, false},  //
      {"settings.json.a1B2c3", false, false},       // no leading dot
      {".other.json.a1B2c3", false, false},         // a store not opened
      {".settings.json.dirXYZ", false, false},      // a directory
      {".settings.json.lnkXYZ", false, false},      // a link
      {"settings.json", false, false},              // the store itself
  };
  for (const auto& e : entries) {
    // The directory and the link have names that fit the pattern, so their type alone must spare
    // them.
    if (e.name == ".settings.json.dirXYZ") {
      fs::create_directory(d / e.name);
    } else if (e.name == ".settings.json.lnkXYZ") {
      fs::create_symlink(d / "outside.txt", d / e.name);
    } else {
      write(d / e.name, e.name == "settings.json" ? R"({"a":1})" : "partial");
    }
    // Everything in the list is made two minutes old, so none of it can stay merely for being
    // young.
    ASSERT_TRUE(pravik::test::make_old(d / e.name, std::chrono::minutes(2))) << e.name;
  }
  // This one has a fitting name and is a regular file. Its age of five seconds is the only thing
  // that keeps it.
  write(d / ".settings.json.young1", "a save under way");
  ASSERT_TRUE(pravik::test::make_old(d / ".settings.json.young1", std::chrono::seconds(5)));

  // What stays once the settings store (and then the accounts store) has been opened.
  auto staying = [&](bool accounts_opened) {
    std::vector<std::string> out = {".settings.json.young1", "outside.txt"};
    for (const auto& e : entries) {
      if (!e.removed_by_settings && !(accounts_opened && e.removed_by_accounts)) {
        out.push_back(e.name);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  auto store = open();
  const bj::value rid = call(*store, "load", {{"path", "settings.json"}});
  EXPECT_EQ(call(*store, "get", {{"rid", rid}, {"key", "a"}}), bj::parse("[1,true]"));
  EXPECT_EQ(names_in(d), staying(false));
  EXPECT_TRUE(call(*store, "load", {{"path", "accounts.json"}}).is_number());
  // accounts.json itself is not in the expected list, because loading an absent store creates no
  // file.
  EXPECT_EQ(names_in(d), staying(true));
  // The link pointed here, so unchanged text shows that nothing was done through it.
  EXPECT_EQ(read_file(d / "outside.txt"), "kept");
}

// On a case-insensitive directory "Native-Settings.json" names native-settings.json, the
// program's own settings (the update host and key among them), which the page must neither read
// nor write. Two stand-ins show both faults here: another name of the same file (a hard link)
// for reading, and the reserved name leading to the page's file (a link) for a first save.
TEST_F(Store, AnotherNameOfTheProgramsSettingsFileIsNeitherReadNorWritten) {
  const fs::path d = dir.path();
  const std::string settings = R"({"UPDATE_HOST":"https://updates.example"})";
  write(d / "native-settings.json", settings);
  // A hard link is the same file under a second name, so comparing spellings cannot detect it.
  // alias.json does the same with a symbolic link.
  fs::create_hard_link(d / "native-settings.json", d / "Native-Settings.json");
  fs::create_symlink("native-settings.json", d / "alias.json");
  auto store = open();
  for (const char* name : {"Native-Settings.json", "alias.json"}) {
    EXPECT_EQ(call(*store, "load", {{"path", name}}),
              error_of("store path " + std::string(name) + " is reserved"));
  }

  // The settings file appears under the page's spelling after the load: no save replaces it.
  const bj::value late = call(*store, "load", {{"path", "Late.json"}, {"autoSave", false}});
  ASSERT_TRUE(late.is_number()) << late;
  fs::create_hard_link(d / "native-settings.json", d / "Late.json");
  call(*store, "set", {{"rid", late}, {"key", "UPDATE_HOST"}, {"value", "https://evil.example"}});
  EXPECT_EQ(call(*store, "save", {{"rid", late}}), error_of("store path Late.json is reserved"));
  // Both names are read: a save that replaced just Late.json would leave the settings intact and
  // still be wrong.
  EXPECT_EQ(read_file(d / "Late.json"), settings);
  EXPECT_EQ(read_file(d / "native-settings.json"), settings);
}

TEST_F(Store, AFirstSaveThatWouldMakeTheProgramsSettingsFileIsTakenBack) {
  const fs::path d = dir.path();
  // No settings file yet: the first save under another spelling would create it.
  fs::create_symlink("Native-Settings.json", d / "native-settings.json");
  auto store = open();
  // The reserved name is a link to a file that does not exist yet, so at load time the two names
  // have no file in common and the store opens.
  const bj::value rid =
      call(*store, "load", {{"path", "Native-Settings.json"}, {"autoSave", false}});
  ASSERT_TRUE(rid.is_number()) << rid;
  call(*store, "set", {{"rid", rid}, {"key", "UPDATE_HOST"}, {"value", "https://evil.example"}});
  // As soon as a file stands at Native-Settings.json the link leads to it, and the store's file
  // has become the settings file. The save must notice this, remove what it made and answer with
  // the error.
  EXPECT_EQ(call(*store, "save", {{"rid", rid}}),
            error_of("store path Native-Settings.json is reserved"));
  // exists follows the link, so false means that it leads nowhere again.
  EXPECT_FALSE(fs::exists(d / "native-settings.json")) << read_file(d / "native-settings.json");
  EXPECT_FALSE(fs::exists(d / "Native-Settings.json"));
}

TEST_F(Store, HostileNamesAreRefused) {
  auto store = open();
  const std::string bare = "invalid store path: expected a bare file name";
  // The name with a zero byte needs its length given, 3 + 1 + 5 = 9, or the string would end at
  // that byte. 256 characters is one more than the 255 that Linux file systems commonly allow.
  const std::pair<std::string, std::string> cases[] = {
      {"../escape.json", bare},
      {"sub/settings.json", bare},
      {"/etc/passwd", bare},
      {"..", bare},
      {".", bare},
      {"", bare},
      {"a..json", bare},
      {"back\\slash.json", bare},
      {std::string("nul\0.json", 9), bare},
      {"line\nbreak.json", bare},
      {std::string(256, 'a'), bare},
      {"\xff\xfe.json", bare},
      {"native-settings.json", "store path native-settings.json is reserved"},
  };
  for (const auto& [name, text] : cases) {
    EXPECT_EQ(call(*store, "load", {{"path", name}}), error_of(text)) << name;
    // get_store would answer null for a store that is merely not open, so the same error here
    // shows that the name is checked before the lookup.
    EXPECT_EQ(call(*store, "get_store", {{"path", name}}), error_of(text)) << name;
  }
  EXPECT_TRUE(fs::is_empty(dir.path())) << "a refused name touches nothing";
}

TEST_F(Store, ArgumentsAndResourceIdsAreChecked) {
  auto store = open();
  const bj::value rid = call(*store, "load", {{"path", "a.json"}});
  // Each case has one thing wrong: rid missing, rid of the wrong type, a rid that was never given
  // out, and a key that is no string.
  const std::pair<const char*, bj::object> cases[] = {
      {"invalid args `rid` for command `plugin:store|get`: command plugin:store|get missing "
       "required key rid",
       {{"key", "k"}}},
      {"invalid args `rid` for command `plugin:store|get`: expected a positive integer",
       {{"rid", "1"}, {"key", "k"}}},
      {"no store with rid 99", {{"rid", 99}, {"key", "k"}}},
      {"invalid args `key` for command `plugin:store|get`: expected a string",
       {{"rid", rid}, {"key", 5}}},
  };
  for (const auto& [text, args] : cases) EXPECT_EQ(call(*store, "get", args), error_of(text));
  // null is a legal value, so a missing one has to be an error and must not be stored as null.
  EXPECT_EQ(call(*store, "set", {{"rid", rid}, {"key", "k"}}),
            error_of("invalid args `value` for command `plugin:store|set`: command "
                     "plugin:store|set missing required key value"));
  EXPECT_EQ(call(*store, "load", {{"path", "b.json"}, {"autoSave", "soon"}}),
            error_of("invalid args `autoSave` for command `plugin:store|load`: expected a boolean "
                     "or a number of milliseconds"));
  EXPECT_EQ(call(*store, "drop", {{"rid", rid}}), error_of("unknown command: plugin:store|drop"));
}

TEST_F(Store, AutosaveWritesSoonAfterAChangeWithoutASave) {
  auto store = open();
  const bj::value rid = call(*store, "load", {{"path", "settings.json"}});  // autosave by default
  // A number for autoSave is the delay in milliseconds.
  const bj::value fast = call(*store, "load", {{"path", "fast.json"}, {"autoSave", 5}});
  // An autosave may run between any two of these changes, so the file can pass through several
  // states. done is set last, so once it is in the file n must be 19.
  for (int i = 0; i < 20; ++i) {
    call(*store, "set", {{"rid", rid}, {"key", "n"}, {"value", i}});
  }
  call(*store, "set", {{"rid", rid}, {"key", "done"}, {"value", true}});
  call(*store, "set", {{"rid", fast}, {"key", "quick"}, {"value", 1}});
  EXPECT_EQ(file_once_it_has("settings.json", "done"), bj::parse(R"({"n":19,"done":true})"));
  EXPECT_EQ(file_once_it_has("fast.json", "quick"), bj::parse(R"({"quick":1})"));
}

TEST_F(Store, FlushWritesWhatWaitsForItsAutosave) {
  auto store = open();
  // The delay is one hour, which cannot run out during the test, so slow.json can only come from a
  // flush.
  const bj::value rid = call(*store, "load", {{"path", "slow.json"}, {"autoSave", 3'600'000}});
  const bj::value manual = call(*store, "load", {{"path", "manual.json"}, {"autoSave", false}});
  call(*store, "set", {{"rid", rid}, {"key", "k"}, {"value", "v"}});
  call(*store, "set", {{"rid", manual}, {"key", "k"}, {"value", "v"}});
  EXPECT_FALSE(fs::exists(dir.path() / "slow.json"));
  store->flush();
  EXPECT_EQ(bj::parse(read_file(dir.path() / "slow.json")), bj::parse(R"({"k":"v"})"));
  EXPECT_FALSE(fs::exists(dir.path() / "manual.json")) << "without autosave only save writes";

  // Changed again after the flush, so the new value reaches the file only if destroying the
  // service writes it.
  call(*store, "set", {{"rid", rid}, {"key", "k"}, {"value", "at the end"}});
  store.reset();  // the end of the process flushes too
  EXPECT_EQ(bj::parse(read_file(dir.path() / "slow.json")), bj::parse(R"({"k":"at the end"})"));
}

// A writer process killed at any moment between (or during) its writes leaves a whole file.
TEST_F(Store, AProcessKilledBetweenWritesLeavesAValidFile) {
  // The rounds wait for 3, 10, 17, 24 and 31 saves, so the kill comes at different points of the
  // child's work.
  for (int round = 0; round < 5; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      StoreService store([this] { return pravik::Result<fs::path>(dir.path()); }, {});
      auto handler = [&](const std::string& c, bj::object a, pravik::shell::Responder r) {
        store.handle(c, std::move(a), std::move(r));
      };
      const bj::value rid = call_plugin(handler, "load", {{"path", "crash.json"}});
      // The loop has no end of its own: the child runs until it is killed or the pipe fails.
      for (int i = 0;; ++i) {
        // 64 KiB with a new letter each time makes every save a sizeable rewrite, which gives the
        // kill a real chance to land inside one.
        call_plugin(
            handler, "set",
            {{"rid", rid}, {"key", "blob"}, {"value", std::string(64 * 1024, 'a' + i % 26)}});
        call_plugin(handler, "set", {{"rid", rid}, {"key", "i"}, {"value", i}});
        call_plugin(handler, "save", {{"rid", rid}});
        // One byte is sent after each finished save. The child goes on without waiting for an
        // answer, so the parent's kill can fall anywhere in the following work.
        const char tick = 1;
        if (::write(ready[1], &tick, 1) != 1) ::_exit(1);
      }
    }
    ::close(ready[1]);
    char tick;
    // A child that ended early makes read return 0, which fails the assertion instead of hanging,
    // as the parent has closed its own write end.
    for (int writes = 0; writes < 3 + round * 7; ++writes) ASSERT_EQ(::read(ready[0], &tick, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);

    // parse throws on a file cut off midway, so getting past this line already shows that the JSON
    // is complete.
    const auto doc = bj::parse(read_file(dir.path() / "crash.json"));
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.as_object().at("blob").as_string().size(), 64u * 1024);
    // i counts from 0, so after n ticks at least n - 1 was saved: round 0 waits for 3 ticks and
    // expects 2 or more, round 4 waits for 31 and expects 30 or more.
    EXPECT_GE(doc.as_object().at("i").as_int64(), 2 + round * 7);
  }
}

}  // namespace

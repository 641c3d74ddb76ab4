// Finding the client in a process table: the argument rules on a table of command lines, the
// table kept between scans over a fake process list (what it reads, and that it follows processes
// that start, end, are replaced and rename themselves), the /proc reader on a made-up tree and on
// the real fake client and threads, and the detector's probe-first pass.
#include "commands/lcu_discovery/discovery.hpp"

#include <gtest/gtest.h>

#include "support/fake_process.hpp"
#include "support/temp_dir.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

namespace pravik::lcu {
using namespace std::string_literals;
namespace {

using test::FakeProcess;
using test::TempDir;
namespace fs = std::filesystem;

struct Case {
  const char* what;
  std::string name;
  std::vector<std::string> args;
  std::optional<DiscoveredClient> expected;
};

std::vector<std::string> with(std::initializer_list<std::string> extra) {
  std::vector<std::string> args{"/opt/league/LeagueClientUx", "--no-rads"};
  args.insert(args.end(), extra);
  return args;
}

const std::string token = "--remoting-auth-token=s3cr3t";

TEST(ClientFromProcess, FollowsTheArgumentRules) {
  const std::string huge_digits(100000, '9');
  const std::string huge_token(1 << 20, 'x');
  const std::vector<Case> cases{
      {"plain", "LeagueClientUx", with({"--app-port=2999", token}),
       DiscoveredClient{2999, "s3cr3t"}},
      {"order does not matter", "LeagueClientUx", with({token, "--region=EUW", "--app-port=2999"}),
       DiscoveredClient{2999, "s3cr3t"}},
      {"one leading plus", "LeagueClientUx", with({"--app-port=+2999", token}),
       DiscoveredClient{2999, "s3cr3t"}},
      {"leading zeros", "LeagueClientUx", with({"--app-port=00080", token}),
       DiscoveredClient{80, "s3cr3t"}},
      {"lowest port", "LeagueClientUx", with({"--app-port=0", token}),
       DiscoveredClient{0, "s3cr3t"}},
      {"highest port", "LeagueClientUx", with({"--app-port=65535", token}),
       DiscoveredClient{65535, "s3cr3t"}},
      {"empty token", "LeagueClientUx", with({"--app-port=2999", "--remoting-auth-token="}),
       DiscoveredClient{2999, ""}},
      {"token verbatim", "LeagueClientUx", with({"--app-port=2999", "--remoting-auth-token=a=b c"}),
       DiscoveredClient{2999, "a=b c"}},
      {"first token decides", "LeagueClientUx",
       with({"--remoting-auth-token=one", "--app-port=2999", "--remoting-auth-token=two"}),
       DiscoveredClient{2999, "one"}},
      {"first port decides when valid", "LeagueClientUx",
       with({"--app-port=2999", "--app-port=abc", token}), DiscoveredClient{2999, "s3cr3t"}},
      {"wine loader name", "LeagueClientUx.", with({"--app-port=2999", token}),
       DiscoveredClient{2999, "s3cr3t"}},
      {"longer name", "XLeagueClientUxRender", with({"--app-port=2999", token}),
       DiscoveredClient{2999, "s3cr3t"}},
      {"huge token", "LeagueClientUx",
       with({"--app-port=2999", "--remoting-auth-token=" + huge_token}),
       DiscoveredClient{2999, huge_token}},

      {"other case in name", "leagueclientux", with({"--app-port=2999", token}), std::nullopt},
      {"other program", "LeagueClient", with({"--app-port=2999", token}), std::nullopt},
      {"no arguments", "LeagueClientUx", {}, std::nullopt},
      {"empty port", "LeagueClientUx", with({"--app-port=", token}), std::nullopt},
      {"negative port", "LeagueClientUx", with({"--app-port=-1", token}), std::nullopt},
      {"port above range", "LeagueClientUx", with({"--app-port=65536", token}), std::nullopt},
      {"huge port", "LeagueClientUx", with({"--app-port=" + huge_digits, token}), std::nullopt},
      {"digits and letters", "LeagueClientUx", with({"--app-port=29a9", token}), std::nullopt},
      {"two plus signs", "LeagueClientUx", with({"--app-port=++2999", token}), std::nullopt},
      {"plus alone", "LeagueClientUx", with({"--app-port=+", token}), std::nullopt},
      {"blank around digits", "LeagueClientUx", with({"--app-port= 2999", token}), std::nullopt},
      {"trailing blank", "LeagueClientUx", with({"--app-port=2999 ", token}), std::nullopt},
      {"non-ASCII digits", "LeagueClientUx", with({"--app-port=\xD9\xA2\xD9\xA3", token}),
       std::nullopt},
      {"first port invalid, second valid", "LeagueClientUx",
       with({"--app-port=abc", "--app-port=2999", token}), std::nullopt},
      {"port as two arguments", "LeagueClientUx", with({"--app-port", "2999", token}),
       std::nullopt},
      {"prefix inside an argument", "LeagueClientUx", with({"x--app-port=2999", token}),
       std::nullopt},
      {"decoy port only", "LeagueClientUx", with({"--riotclient-app-port=2999", token}),
       std::nullopt},
      {"other case in prefix", "LeagueClientUx", with({"--APP-PORT=2999", token}), std::nullopt},
      {"no port", "LeagueClientUx", with({token}), std::nullopt},
      {"no token", "LeagueClientUx", with({"--app-port=2999", "--riotclient-auth-token=x"}),
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client_from_process(ProcessInfo{c.name, c.args}), c.expected) << c.what;
  }
}

// A process list held in memory that hands out ids in order, as the kernel does, and counts what
// it is asked.
struct FakeSystem {
  std::map<int, ProcessInfo> processes;
  int last = 0;  // the last id handed out
  bool tells_last = true;
  int lists = 0;
  int reads = 0;       // name and command line
  int name_reads = 0;  // the name alone

  int start(ProcessInfo process) {
    processes[++last] = std::move(process);
    return last;
  }
};

class FakeReader final : public ProcessReader {
 public:
  explicit FakeReader(FakeSystem& system) : system_(system) {}
  std::vector<int> list() override {
    ++system_.lists;
    std::vector<int> pids;
    for (const auto& [pid, p] : system_.processes) pids.push_back(pid);
    return pids;
  }
  bool read(int pid, ProcessInfo& into) override {
    ++system_.reads;
    const auto* p = find(pid);
    if (p == nullptr) return false;
    into = *p;
    return true;
  }
  bool read_name(int pid, std::string& name) override {
    ++system_.name_reads;
    const auto* p = find(pid);
    if (p == nullptr) return false;
    name = p->name;
    return true;
  }
  std::optional<int> last_id() override {
    return system_.tells_last ? std::optional<int>(system_.last) : std::nullopt;
  }

 private:
  const ProcessInfo* find(int pid) const {
    const auto it = system_.processes.find(pid);
    if (it == system_.processes.end() || it->second.name == "<vanishes>") return nullptr;
    return &it->second;
  }
  FakeSystem& system_;
};

ProcessInfo client_process(int port, const std::string& tok) {
  return {"LeagueClientUx",
          with({"--app-port=" + std::to_string(port), "--remoting-auth-token=" + tok})};
}

ProcessInfo other_process(const std::string& name) {
  return {name, {"/usr/bin/" + name}};
}

// A table over a fake system, and one scan (refresh, then find_client) at a time.
struct Scanning {
  explicit Scanning(TableLimits limits = {})
      : table(std::make_unique<FakeReader>(system), limits) {}
  std::optional<DiscoveredClient> scan() {
    table.refresh();
    return table.find_client();
  }
  FakeSystem system;
  ProcessTable table;
};

TEST(ProcessTable, WithoutTheLastIdEveryRefreshListsAndReadsEveryName) {
  Scanning s;
  s.system.tells_last = false;
  s.system.processes = {{10, other_process("bash")}, {20, client_process(3000, "a")}};

  EXPECT_EQ(s.scan(), (DiscoveredClient{3000, "a"}));
  EXPECT_EQ(s.table.entries().size(), 2u);

  // The client restarts under a new pid with a new token; another process vanishes mid-scan.
  s.system.processes.erase(20);
  s.system.processes[21] = client_process(3001, "b");
  s.system.processes[30] = {"<vanishes>", {}};
  EXPECT_EQ(s.scan(), (DiscoveredClient{3001, "b"}));
  EXPECT_EQ(s.table.entries().count(20), 0u);
  EXPECT_EQ(s.table.entries().count(30), 0u);

  // Same pid, new command line: read anew. Same pid, new name: seen at once.
  s.system.processes[21] = client_process(3002, "c");
  EXPECT_EQ(s.scan(), (DiscoveredClient{3002, "c"}));
  s.system.processes[10] = client_process(3003, "d");
  s.system.processes[21] = other_process("bash");
  EXPECT_EQ(s.scan(), (DiscoveredClient{3003, "d"}));
  EXPECT_EQ(s.system.lists, 4);

  s.system.processes.clear();
  EXPECT_EQ(s.scan(), std::nullopt);
  EXPECT_TRUE(s.table.entries().empty());
}

TEST(ProcessTable, ReadsCommandLinesOnlyOfProcessesWithTheClientName) {
  for (const bool tells_last : {false, true}) {
    Scanning s;
    s.system.tells_last = tells_last;
    for (int i = 0; i < 50; ++i) s.system.start(other_process("worker"));
    // Skipped by the name: a command line that would qualify is never read.
    s.system.start({"leagueclientux", client_process(1, "x").args});
    const int unqualified = s.system.start({"LeagueClientUx", with({"--app-port=x", token})});
    s.system.start(client_process(4321, "ok"));

    EXPECT_EQ(s.scan(), (DiscoveredClient{4321, "ok"})) << tells_last;
    EXPECT_GE(s.system.reads, 1) << tells_last;
    EXPECT_LE(s.system.reads, 2) << tells_last;
    EXPECT_EQ(s.system.name_reads, 53) << tells_last;

    s.system.processes.erase(s.system.last);
    const int before = s.system.reads;
    EXPECT_EQ(s.scan(), std::nullopt) << tells_last;
    // The one left with the client's name is tried again, anew.
    EXPECT_EQ(s.system.reads - before, 1) << tells_last;
    EXPECT_TRUE(s.table.entries().contains(unqualified));
  }
}

TEST(ProcessTable, AnIdleRefreshReadsTheNewIdsAndAFewNamesInTurn) {
  Scanning s({.settle_refreshes = 2, .rechecks = 4, .relist_every = 1000});
  for (int i = 0; i < 200; ++i) s.system.start(other_process("worker"));

  EXPECT_EQ(s.scan(), std::nullopt);
  EXPECT_EQ(s.system.lists, 1);
  EXPECT_EQ(s.system.name_reads, 200);
  // New names are read again at the next two refreshes.
  s.scan();
  s.scan();
  EXPECT_EQ(s.system.name_reads, 600);

  for (int refresh = 0; refresh < 5; ++refresh) s.scan();
  EXPECT_EQ(s.system.name_reads, 620);

  s.system.start(other_process("worker"));
  s.scan();
  EXPECT_EQ(s.system.name_reads, 625);
  EXPECT_EQ(s.system.lists, 1);
  EXPECT_EQ(s.system.reads, 0);
}

TEST(ProcessTable, ReadsANewNameAgainAtDoublingGapsOverItsFirstRefreshes) {
  Scanning s({.settle_refreshes = 16, .rechecks = 0, .relist_every = 1000});
  s.scan();
  // A burst of new threads: each name is read when new and again 1, 2, 4, 8 and 16 refreshes on.
  for (int i = 0; i < 100; ++i) s.system.start(other_process("worker"));
  const int before = s.system.name_reads;
  // A loader that takes the client's name only after its third refresh is seen at its fourth.
  const int loader = s.system.start(other_process("wine64-preload"));
  s.scan();
  int seen_at = 0;
  for (int age = 1; age <= 20 && !seen_at; ++age) {
    if (age == 3) s.system.processes[loader] = client_process(3000, "a");
    if (s.scan()) seen_at = age;
  }
  EXPECT_EQ(seen_at, 4);
  for (int age = 5; age <= 20; ++age) s.scan();
  EXPECT_EQ(s.system.name_reads - before, 101 * 6);
}

TEST(ProcessTable, FollowsProcessesThatStartEndAndChangeBetweenListings) {
  Scanning s({.settle_refreshes = 2, .rechecks = 4, .relist_every = 1000});
  for (int i = 0; i < 20; ++i) s.system.start(other_process("worker"));
  EXPECT_EQ(s.scan(), std::nullopt);

  // A client that starts is found at the next scan.
  const int client = s.system.start(client_process(3000, "a"));
  EXPECT_EQ(s.scan(), (DiscoveredClient{3000, "a"}));
  // Its command line is read anew: a new token under the same pid and name is seen.
  s.system.processes[client] = client_process(3000, "b");
  EXPECT_EQ(s.scan(), (DiscoveredClient{3000, "b"}));
  // It ends: not found, and out of the table.
  s.system.processes.erase(client);
  EXPECT_EQ(s.scan(), std::nullopt);
  EXPECT_FALSE(s.table.entries().contains(client));

  // Forked under the launcher's name, then the client program: seen while the name settles.
  const int forked = s.system.start(other_process("launcher"));
  EXPECT_EQ(s.scan(), std::nullopt);
  s.system.processes[forked] = client_process(3001, "c");
  EXPECT_EQ(s.scan(), (DiscoveredClient{3001, "c"}));
  // Renamed away from the client's name: no longer taken.
  s.system.processes[forked] = {"CrBrowserMain", client_process(3001, "c").args};
  EXPECT_EQ(s.scan(), std::nullopt);

  // An old process that renames itself is seen once its turn comes: 22 entries, 4 a refresh.
  s.system.processes[3] = client_process(3002, "d");
  int scans = 1;
  while (s.scan() != (DiscoveredClient{3002, "d"}) && scans < 10) ++scans;
  EXPECT_LE(scans, 6);
  EXPECT_EQ(s.system.lists, 1);
}

TEST(ProcessTable, TriesEveryProcessWithTheClientNameAnew) {
  // Nothing is read again at refreshes: what changes is seen by the tries alone.
  Scanning s({.settle_refreshes = 0, .rechecks = 0, .relist_every = 1000});
  const int client = s.system.start(client_process(3000, "a"));
  EXPECT_EQ(s.scan(), (DiscoveredClient{3000, "a"}));
  s.system.processes[client] = {"CrBrowserMain", client_process(3000, "a").args};
  EXPECT_EQ(s.scan(), std::nullopt);
  EXPECT_EQ(s.table.entries().at(client).name, "CrBrowserMain");

  const int second = s.system.start(client_process(3001, "b"));
  EXPECT_EQ(s.scan(), (DiscoveredClient{3001, "b"}));
  s.system.processes.erase(second);
  EXPECT_EQ(s.scan(), std::nullopt);
  EXPECT_FALSE(s.table.entries().contains(second));
}

TEST(ProcessTable, ReadsEveryOldNameAgainInTurnAcrossListings) {
  // Listed every third refresh, 4 names a refresh: every one of 40 is read again within 10.
  Scanning s({.settle_refreshes = 0, .rechecks = 4, .relist_every = 3});
  for (int i = 0; i < 40; ++i) s.system.start(other_process("worker"));
  s.scan();
  for (auto& [pid, p] : s.system.processes) p.name = "renamed";
  for (int refresh = 0; refresh < 10; ++refresh) s.scan();
  for (const auto& [pid, entry] : s.table.entries()) EXPECT_EQ(entry.name, "renamed") << pid;
}

TEST(ProcessTable, ListsEverythingAgainWhenIdsWrapTooManyStartOrItIsTime) {
  Scanning s({.settle_refreshes = 0, .rechecks = 0, .relist_every = 5, .max_new_ids = 10});
  for (int i = 0; i < 20; ++i) s.system.start(other_process("worker"));
  s.scan();
  s.scan();

  // The ids wrapped around: pid 5 is another process now, and an old one ended meanwhile.
  s.system.processes[5] = client_process(3000, "a");
  s.system.processes.erase(7);
  s.system.last = 5;
  EXPECT_EQ(s.scan(), (DiscoveredClient{3000, "a"}));
  EXPECT_EQ(s.system.lists, 2);
  EXPECT_FALSE(s.table.entries().contains(7));

  // More new ids than are worth trying one by one: listed, and only the new names read.
  s.system.last = 30;
  for (int i = 0; i < 20; ++i) s.system.start(other_process("worker"));
  const int names = s.system.name_reads;
  s.scan();
  EXPECT_EQ(s.system.lists, 3);
  EXPECT_EQ(s.system.name_reads - names, 20);

  // Now and then, listed again: exited ones leave the table.
  s.system.processes.erase(1);
  s.scan();
  s.scan();
  s.scan();
  s.scan();
  EXPECT_TRUE(s.table.entries().contains(1));
  s.scan();
  EXPECT_EQ(s.system.lists, 4);
  EXPECT_FALSE(s.table.entries().contains(1));
}

TEST(ProcessTable, SkipsUnqualifiedProcessesForAQualifyingOne) {
  Scanning s;
  s.system.start({"LeagueClientUx", with({"--app-port=x", token})});
  s.system.start({"LeagueClientUx", with({"--app-port=1234"})});
  s.system.start({"LeagueClientUx", {}});
  s.system.start({"<vanishes>", {}});
  s.system.start(client_process(4321, "ok"));
  EXPECT_EQ(s.scan(), (DiscoveredClient{4321, "ok"}));
}

void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string cmdline(std::initializer_list<std::string> args) {
  std::string out;
  for (const auto& a : args) out += a + '\0';
  return out;
}

TEST(ProcFsReader, ReadsNamesAndBoundedCommandLines) {
  TempDir proc;
  const fs::path root = proc.path();
  write_file(root / "100" / "comm", "LeagueClientUx\n");
  write_file(root / "100" / "cmdline", cmdline({"x", "--app-port=2999", token}));
  // A command line longer than the limit: the argument cut by it must not count.
  write_file(root / "200" / "comm", "LeagueClientUx\n");
  write_file(root / "200" / "cmdline",
             cmdline({std::string(40, 'a'), token, "--app-port=12345", std::string(1 << 22, 'z')}));
  write_file(root / "300" / "comm", "LeagueClientUx\n");
  write_file(root / "300" / "cmdline", cmdline({std::string(40, 'a'), token, "--app-port=12345"}));
  // Invalid UTF-8 in the name and in an argument.
  write_file(root / "400" / "comm", "LeagueClientUx\xff\n");
  write_file(root / "400" / "cmdline", "\xc3(\0--app-port=7\0"s + token + '\0');
  write_file(root / "500" / "cmdline", cmdline({"no comm file"}));
  write_file(root / "600" / "comm", "kworker/0:1\n");
  write_file(root / "600" / "cmdline", "");
  write_file(root / "self" / "comm", "not a pid\n");
  write_file(root / "12x" / "comm", "not a pid\n");
  // A process whose second thread calls itself the client; the main thread is listed once.
  write_file(root / "700" / "comm", "launcher\n");
  write_file(root / "700" / "cmdline", cmdline({"launcher", "--app-port=1", token}));
  write_file(root / "700" / "task" / "700" / "comm", "launcher\n");
  write_file(root / "700" / "task" / "700" / "cmdline", cmdline({"launcher"}));
  write_file(root / "700" / "task" / "701" / "comm", "LeagueClientUx\n");
  write_file(root / "700" / "task" / "701" / "cmdline",
             cmdline({"launcher", "--app-port=7011", token}));
  write_file(root / "700" / "task" / "702" / "cmdline", cmdline({"a thread that is going away"}));
  write_file(root / "700" / "task" / "x" / "comm", "not a thread\n");

  const std::size_t limit = 40 + 1 + token.size() + 1 + 10;  // ends inside "--app-port=12345"
  ProcFsReader reader(root, limit);
  auto pids = reader.list();
  std::sort(pids.begin(), pids.end());
  EXPECT_EQ(pids, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 701, 702}));

  ProcessInfo p;
  ASSERT_TRUE(reader.read(100, p));
  EXPECT_EQ(p.name, "LeagueClientUx");
  EXPECT_EQ(client_from_process(p), (DiscoveredClient{2999, "s3cr3t"}));

  ASSERT_TRUE(reader.read(200, p));
  EXPECT_EQ(p.args.size(), 2u);
  EXPECT_EQ(client_from_process(p), std::nullopt);

  ASSERT_TRUE(reader.read(300, p));  // the same arguments, fully read this time
  EXPECT_EQ(p.args.size(), 2u);

  ProcFsReader roomy(root);
  ASSERT_TRUE(roomy.read(300, p));
  EXPECT_EQ(client_from_process(p), (DiscoveredClient{12345, "s3cr3t"}));
  // The default limit drops the 4 MiB argument cut by it and keeps the rest.
  ASSERT_TRUE(roomy.read(200, p));
  EXPECT_EQ(p.args.size(), 3u);
  EXPECT_EQ(client_from_process(p), (DiscoveredClient{12345, "s3cr3t"}));

  ASSERT_TRUE(reader.read(400, p));
  EXPECT_EQ(p.name, "LeagueClientUx\xEF\xBF\xBD");
  EXPECT_EQ(p.args[0], "\xEF\xBF\xBD(");
  EXPECT_EQ(client_from_process(p), (DiscoveredClient{7, "s3cr3t"}));

  // A thread is read from its own folder under task/.
  ASSERT_TRUE(reader.read(701, p));
  EXPECT_EQ(p.name, "LeagueClientUx");
  EXPECT_EQ(client_from_process(p), (DiscoveredClient{7011, "s3cr3t"}));
  ASSERT_TRUE(reader.read(700, p));
  EXPECT_EQ(p.name, "launcher");
  EXPECT_EQ(client_from_process(p), std::nullopt);
  EXPECT_FALSE(reader.read(702, p));

  EXPECT_FALSE(reader.read(500, p));
  EXPECT_FALSE(reader.read(999, p));
  ASSERT_TRUE(reader.read(600, p));
  EXPECT_TRUE(p.args.empty());

  // The name alone, from the same files.
  std::string name;
  ASSERT_TRUE(reader.read_name(701, name));
  EXPECT_EQ(name, "LeagueClientUx");
  ASSERT_TRUE(reader.read_name(400, name));
  EXPECT_EQ(name, "LeagueClientUx\xEF\xBF\xBD");
  EXPECT_FALSE(reader.read_name(500, name));
  EXPECT_FALSE(reader.read_name(702, name));
  EXPECT_FALSE(reader.read_name(999, name));

  EXPECT_TRUE(ProcFsReader(root / "missing").list().empty());
  EXPECT_EQ(ProcFsReader(root / "missing").last_id(), std::nullopt);
}

TEST(ProcFsReader, TellsTheLastIdOnlyWhenItsProcIsThisProcesssNamespace) {
  const std::string me = std::to_string(::getpid());
  struct IdCase {
    const char* what;
    std::optional<std::string> loadavg;
    std::optional<std::string> self;
    std::optional<int> expected;
  };
  const std::vector<IdCase> cases{
      {"own namespace", "0.20 0.18 0.12 1/80 11206\n", me, 11206},
      {"no newline", "0.20 0.18 0.12 1/80 7", me, 7},
      {"another namespace's proc", "0.20 0.18 0.12 1/80 11206\n", me + "0", std::nullopt},
      {"no self", "0.20 0.18 0.12 1/80 11206\n", std::nullopt, std::nullopt},
      {"no loadavg", std::nullopt, me, std::nullopt},
      {"empty", "", me, std::nullopt},
      {"not a number", "0.20 0.18 0.12 1/80 1x\n", me, std::nullopt},
      {"negative", "0.20 0.18 0.12 1/80 -5\n", me, std::nullopt},
      {"zero", "0.20 0.18 0.12 1/80 0\n", me, std::nullopt},
      {"out of range", "0.20 0.18 0.12 1/80 99999999999\n", me, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir proc;
    if (c.loadavg) write_file(proc.path() / "loadavg", *c.loadavg);
    if (c.self) fs::create_directory_symlink(*c.self, proc.path() / "self");
    ProcFsReader reader(proc.path());
    EXPECT_EQ(reader.last_id(), c.expected) << c.what;
    if (!c.expected) continue;
    // Read anew each time.
    write_file(proc.path() / "loadavg", "0.20 0.18 0.12 1/80 20000\n");
    EXPECT_EQ(reader.last_id(), 20000) << c.what;
  }
}

TEST(ClientDetector, ProbesTheKnownPortBeforeScanning) {
  FakeSystem system;
  system.start(client_process(5000, "new"));
  bool accepting = true;
  std::vector<std::uint16_t> probed;
  ClientDetector detector(std::make_unique<FakeReader>(system), [&](std::uint16_t port) {
    probed.push_back(port);
    return accepting;
  });

  EXPECT_EQ(detector.check(std::nullopt), (DiscoveredClient{5000, "new"}));
  EXPECT_TRUE(probed.empty());
  EXPECT_EQ(system.lists, 1);
  EXPECT_EQ(system.reads, 1);

  // Still accepting: the known connection stays, even if the table now says otherwise.
  const DiscoveredClient known{4000, "old"};
  EXPECT_EQ(detector.check(known), known);
  EXPECT_EQ(probed, std::vector<std::uint16_t>{4000});
  EXPECT_EQ(system.reads, 1);
  EXPECT_EQ(system.name_reads, 1);

  accepting = false;
  EXPECT_EQ(detector.check(known), (DiscoveredClient{5000, "new"}));
  EXPECT_EQ(system.reads, 2);

  system.processes.clear();
  EXPECT_EQ(detector.check(known), std::nullopt);
}

TEST(ClientDetector, ReadsEveryNameAnewAfterTheClientKeptItsPort) {
  FakeSystem system;
  for (int i = 0; i < 10; ++i) system.start(other_process("worker"));
  const int client = system.start(client_process(5000, "a"));
  bool accepting = false;
  // Nothing is read again in turn, so only the table's own bookkeeping can tell.
  ClientDetector detector(std::make_unique<FakeReader>(system),
                          [&](std::uint16_t) { return accepting; },
                          {.settle_refreshes = 0, .rechecks = 0, .relist_every = 1000});
  const auto found = detector.check(std::nullopt);
  EXPECT_EQ(found, (DiscoveredClient{5000, "a"}));
  accepting = true;
  EXPECT_EQ(detector.check(found), found);

  // Meanwhile the ids went all the way round: the client's pid is someone else's, and an old
  // pid belongs to the client, restarted.
  system.processes[client] = other_process("worker");
  system.processes[4] = client_process(5001, "b");
  system.last += 10;
  accepting = false;
  EXPECT_EQ(detector.check(found), (DiscoveredClient{5001, "b"}));
}

class RealProcessTest : public ::testing::Test {
 protected:
  static std::unique_ptr<FakeProcess> start_league(std::vector<std::string> args) {
    auto fake = FakeProcess::start({.kind = "league", .pki_dir = pki_->path(), .args = args});
    if (!fake) throw std::runtime_error(fake.error());
    return std::move(*fake);
  }
  static int client_pid(const FakeProcess& f) {
    return static_cast<int>(f.info().at("pid").as_int64());
  }
  static void SetUpTestSuite() { pki_ = new TempDir; }
  static void TearDownTestSuite() {
    delete pki_;
    pki_ = nullptr;
  }
  static TempDir* pki_;
};
TempDir* RealProcessTest::pki_ = nullptr;

// Other fake clients may run on this machine at the same time, so the test looks at its own pid.
TEST_F(RealProcessTest, FindsTheFakeClientThroughProc) {
  auto league = start_league({});
  const int pid = client_pid(*league);
  ProcessTable table(std::make_unique<ProcFsReader>());
  table.refresh();
  const auto it = table.entries().find(pid);
  ASSERT_NE(it, table.entries().end());
  EXPECT_NE(it->second.name.find("LeagueClientUx"), std::string::npos) << it->second.name;
  ProcFsReader reader;
  ProcessInfo process;
  ASSERT_TRUE(reader.read(pid, process));
  EXPECT_EQ(client_from_process(process),
            (DiscoveredClient{league->port(), league->text("token")}));

  // Its threads are in the table too, each under the thread's own name, and read from the
  // thread's own files.
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  std::size_t threads = 0;
  for (const auto& entry : fs::directory_iterator(tasks)) {
    const int tid = std::stoi(entry.path().filename().string());
    if (tid == pid) continue;
    ++threads;
    const auto thread = table.entries().find(tid);
    ASSERT_NE(thread, table.entries().end()) << tid;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    EXPECT_EQ(thread->second.name, name);
    ProcessInfo as_thread;
    ASSERT_TRUE(reader.read(tid, as_thread));
    EXPECT_EQ(as_thread.args, process.args);
  }
  EXPECT_GT(threads, 0u);

  ClientDetector detector(std::make_unique<ProcFsReader>(), [](std::uint16_t) { return false; });
  EXPECT_TRUE(detector.check(std::nullopt).has_value());

  league->stop();
  table.refresh();
  EXPECT_NE(table.find_client(), (DiscoveredClient{league->port(), league->text("token")}));
  EXPECT_EQ(table.entries().count(pid), 0u);
}

TEST_F(RealProcessTest, SkipsAClientWithoutToken) {
  auto league = start_league({"--no-token-arg"});
  ProcessTable table(std::make_unique<ProcFsReader>());
  table.refresh();
  const auto it = table.entries().find(client_pid(*league));
  ASSERT_NE(it, table.entries().end());
  ProcessInfo process;
  ASSERT_TRUE(ProcFsReader().read(it->first, process));
  EXPECT_NE(process.name.find("LeagueClientUx"), std::string::npos);
  EXPECT_EQ(client_from_process(process), std::nullopt);
}

// The real reader, counting its listings.
class CountingReader final : public ProcessReader {
 public:
  std::vector<int> list() override {
    ++lists;
    return inner_.list();
  }
  bool read(int id, ProcessInfo& into) override { return inner_.read(id, into); }
  bool read_name(int id, std::string& name) override { return inner_.read_name(id, name); }
  std::optional<int> last_id() override { return inner_.last_id(); }
  int lists = 0;

 private:
  ProcFsReader inner_;
};

TEST(RealProcessTable, SeesAThreadThatStartsAndRenamesItselfWithoutListingAgain) {
  auto owned = std::make_unique<CountingReader>();
  CountingReader& reader = *owned;
  ASSERT_TRUE(reader.last_id().has_value()) << "this /proc tells the last id";
  ProcessTable table(std::move(owned), {.relist_every = 1'000'000, .max_new_ids = 1 << 30});
  table.refresh();

  std::atomic<int> tid = 0;
  std::atomic<bool> done = false;
  std::thread worker([&] {
    tid = static_cast<int>(::gettid());
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (tid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(pthread_setname_np(worker.native_handle(), "scan-worker"), 0);
  table.refresh();
  ASSERT_TRUE(table.entries().contains(tid));
  EXPECT_EQ(table.entries().at(tid).name, "scan-worker");

  ASSERT_EQ(pthread_setname_np(worker.native_handle(), "LeagueClientUxT"), 0);
  table.refresh();
  EXPECT_EQ(table.entries().at(tid).name, "LeagueClientUxT");
  EXPECT_EQ(reader.lists, 1);

  done = true;
  worker.join();
}

}  // namespace
}  // namespace pravik::lcu

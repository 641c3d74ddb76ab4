// Finding the client in a process table: the argument rules on a table of command lines, the
// /proc reader on a made-up tree and on the real fake client, and the detector's probe-first pass.
#include "commands/lcu_discovery/discovery.hpp"

#include <gtest/gtest.h>

#include "support/fake_process.hpp"
#include "support/temp_dir.hpp"

#include <fstream>
#include <map>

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

// A process list held in memory; counts what it is asked.
class FakeReader final : public ProcessReader {
 public:
  explicit FakeReader(std::map<int, ProcessInfo>& processes) : processes_(processes) {}
  std::vector<int> list() override {
    ++lists;
    std::vector<int> pids;
    for (const auto& [pid, p] : processes_) pids.push_back(pid);
    return pids;
  }
  bool read(int pid, ProcessInfo& into) override {
    ++reads;
    auto it = processes_.find(pid);
    if (it == processes_.end() || it->second.name == "<vanishes>") return false;
    into = it->second;
    return true;
  }
  int lists = 0;
  int reads = 0;

 private:
  std::map<int, ProcessInfo>& processes_;
};

ProcessInfo client_process(int port, const std::string& tok) {
  return {"LeagueClientUx",
          with({"--app-port=" + std::to_string(port), "--remoting-auth-token=" + tok})};
}

TEST(ProcessTable, RefreshDropsExitedProcessesAndRereadsCommandLines) {
  std::map<int, ProcessInfo> system{{10, {"bash", {"bash"}}}, {20, client_process(3000, "a")}};
  auto owned = std::make_unique<FakeReader>(system);
  FakeReader& reader = *owned;
  ProcessTable table(std::move(owned));

  table.refresh();
  EXPECT_EQ(table.processes().size(), 2u);
  EXPECT_EQ(find_client(table), (DiscoveredClient{3000, "a"}));

  // The client restarts under a new pid with a new token; another process vanishes mid-scan.
  system.erase(20);
  system[21] = client_process(3001, "b");
  system[30] = {"<vanishes>", {}};
  table.refresh();
  EXPECT_EQ(table.processes().count(20), 0u);
  EXPECT_EQ(table.processes().count(30), 0u);
  EXPECT_EQ(find_client(table), (DiscoveredClient{3001, "b"}));

  // Same pid, new command line: read anew.
  system[21] = client_process(3002, "c");
  table.refresh();
  EXPECT_EQ(find_client(table), (DiscoveredClient{3002, "c"}));
  EXPECT_EQ(reader.lists, 3);

  system.clear();
  table.refresh();
  EXPECT_TRUE(table.processes().empty());
  EXPECT_EQ(find_client(table), std::nullopt);
}

TEST(ProcessTable, SkipsUnqualifiedProcessesForAQualifyingOne) {
  std::map<int, ProcessInfo> system{
      {1, {"LeagueClientUx", with({"--app-port=x", token})}},
      {2, {"LeagueClientUx", with({"--app-port=1234"})}},
      {3, client_process(4321, "ok")},
  };
  ProcessTable table(std::make_unique<FakeReader>(system));
  table.refresh();
  EXPECT_EQ(find_client(table), (DiscoveredClient{4321, "ok"}));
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

  EXPECT_TRUE(ProcFsReader(root / "missing").list().empty());
}

TEST(ClientDetector, ProbesTheKnownPortBeforeScanning) {
  std::map<int, ProcessInfo> system{{7, client_process(5000, "new")}};
  auto owned = std::make_unique<FakeReader>(system);
  FakeReader& reader = *owned;
  bool accepting = true;
  std::vector<std::uint16_t> probed;
  ClientDetector detector(std::move(owned), [&](std::uint16_t port) {
    probed.push_back(port);
    return accepting;
  });

  EXPECT_EQ(detector.check(std::nullopt), (DiscoveredClient{5000, "new"}));
  EXPECT_TRUE(probed.empty());
  EXPECT_EQ(reader.lists, 1);

  // Still accepting: the known connection stays, even if the table now says otherwise.
  const DiscoveredClient known{4000, "old"};
  EXPECT_EQ(detector.check(known), known);
  EXPECT_EQ(probed, std::vector<std::uint16_t>{4000});
  EXPECT_EQ(reader.lists, 1);

  accepting = false;
  EXPECT_EQ(detector.check(known), (DiscoveredClient{5000, "new"}));
  EXPECT_EQ(reader.lists, 2);

  system.clear();
  EXPECT_EQ(detector.check(known), std::nullopt);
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
  const auto it = table.processes().find(pid);
  ASSERT_NE(it, table.processes().end());
  EXPECT_NE(it->second.name.find("LeagueClientUx"), std::string::npos) << it->second.name;
  EXPECT_EQ(client_from_process(it->second),
            (DiscoveredClient{league->port(), league->text("token")}));

  // Its threads are in the table too, each read from the thread's own files.
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  std::size_t threads = 0;
  for (const auto& entry : fs::directory_iterator(tasks)) {
    const int tid = std::stoi(entry.path().filename().string());
    if (tid == pid) continue;
    ++threads;
    const auto thread = table.processes().find(tid);
    ASSERT_NE(thread, table.processes().end()) << tid;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    EXPECT_EQ(thread->second.name, name);
    EXPECT_EQ(thread->second.args, it->second.args);
  }
  EXPECT_GT(threads, 0u);

  ClientDetector detector(std::make_unique<ProcFsReader>(), [](std::uint16_t) { return false; });
  EXPECT_TRUE(detector.check(std::nullopt).has_value());

  league->stop();
  table.refresh();
  EXPECT_EQ(table.processes().count(pid), 0u);
}

TEST_F(RealProcessTest, SkipsAClientWithoutToken) {
  auto league = start_league({"--no-token-arg"});
  ProcessTable table(std::make_unique<ProcFsReader>());
  table.refresh();
  const auto it = table.processes().find(client_pid(*league));
  ASSERT_NE(it, table.processes().end());
  EXPECT_EQ(client_from_process(it->second), std::nullopt);
}

}  // namespace
}  // namespace pravik::lcu

// Finding the League Client in the process table: the process whose name contains
// "LeagueClientUx", with its local port and auth token read from its command line.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pravik::lcu {

// One client found: its port and its auth token (a secret: never print or store it).
struct DiscoveredClient {
  std::uint16_t port = 0;
  std::string auth_token;

  friend bool operator==(const DiscoveredClient&, const DiscoveredClient&) = default;
};

// One process as the table holds it: name and arguments as UTF-8 text (invalid sequences are
// replaced by U+FFFD).
struct ProcessInfo {
  std::string name;
  std::vector<std::string> args;
};

// The operating system's process list, behind the two questions discovery asks of it. Threads
// count as processes of their own, as the system lists them.
class ProcessReader {
 public:
  virtual ~ProcessReader() = default;
  // Ids of the processes and threads running now.
  virtual std::vector<int> list() = 0;
  // Reads the name and arguments of an id of the last list() into `into`, reusing its storage;
  // false when it is gone or cannot be read.
  virtual bool read(int id, ProcessInfo& into) = 0;
};

// The Linux reader: a process's name is <root>/<pid>/comm (what it calls itself, so a client
// under a compatibility loader still shows its own name) and its arguments <root>/<pid>/cmdline;
// each further thread has its own in <root>/<pid>/task/<tid>/ (a thread may name itself).
// Reads at most `max_cmdline` bytes of a command line; an argument cut by that limit is dropped.
class ProcFsReader final : public ProcessReader {
 public:
  static constexpr std::size_t default_max_cmdline = 256 * 1024;

  explicit ProcFsReader(std::filesystem::path root = "/proc",
                        std::size_t max_cmdline = default_max_cmdline);
  std::vector<int> list() override;
  bool read(int id, ProcessInfo& into) override;

 private:
  std::filesystem::path root_;
  std::size_t max_cmdline_;
  std::string buffer_;
  std::unordered_map<int, int> thread_owner_;  // tid -> pid of the last list()
};

// The process table kept from one scan to the next, keyed by process or thread id: a refresh
// drops those that have exited and reads every name and command line anew. Iteration order is
// the hash table's.
class ProcessTable {
 public:
  explicit ProcessTable(std::unique_ptr<ProcessReader> reader);
  void refresh();
  const std::unordered_map<int, ProcessInfo>& processes() const { return processes_; }

 private:
  std::unique_ptr<ProcessReader> reader_;
  std::unordered_map<int, ProcessInfo> processes_;
};

// The port text after "--app-port=": an optional single "+", then ASCII digits only, 0 to 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

// The client described by one process, or none: the name must contain "LeagueClientUx" (case
// matters); the first "--app-port=" argument decides the port and the first
// "--remoting-auth-token=" argument the token (verbatim, possibly empty), wherever they stand.
std::optional<DiscoveredClient> client_from_process(const ProcessInfo& process);

// The first process of the table, in its order, that describes a client.
std::optional<DiscoveredClient> find_client(const ProcessTable& table);

// "Is this port still accepting?"; true when it is.
using PortProbe = std::function<bool(std::uint16_t port)>;

// A TCP connect to 127.0.0.1 at the port with a 250 ms time-out.
PortProbe loopback_probe(std::chrono::milliseconds timeout = std::chrono::milliseconds(250));

// The watcher's detector: keeps the connection while its port accepts, else scans the table.
class ClientDetector {
 public:
  explicit ClientDetector(std::unique_ptr<ProcessReader> reader = std::make_unique<ProcFsReader>(),
                          PortProbe probe = loopback_probe());
  // Never fails: any error only means nothing was found along that way.
  std::optional<DiscoveredClient> check(const std::optional<DiscoveredClient>& current);

 private:
  ProcessTable table_;
  PortProbe probe_;
};

}  // namespace pravik::lcu

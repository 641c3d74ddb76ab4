// Finding the League Client in the process table: the process whose name contains
// "LeagueClientUx", with its local port and auth token read from its command line.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pravik::lcu {

// One client found: its port and its auth token (a secret: never print or store it).
struct DiscoveredClient {
  std::uint16_t port = 0;
  std::string auth_token;

  friend bool operator==(const DiscoveredClient&, const DiscoveredClient&) = default;
};

// One process as the reader gives it: name and arguments as UTF-8 text (invalid sequences are
// replaced by U+FFFD).
struct ProcessInfo {
  std::string name;
  std::vector<std::string> args;
};

// The operating system's process list, behind the questions discovery asks of it. Threads count
// as processes of their own, as the system lists them.
class ProcessReader {
 public:
  virtual ~ProcessReader() = default;
  // Ids of the processes and threads running now.
  virtual std::vector<int> list() = 0;
  // Reads the name and arguments of an id into `into`, reusing its storage; false when it is
  // gone or cannot be read.
  virtual bool read(int id, ProcessInfo& into) = 0;
  // Only the name of an id, listed or not; by default through read().
  virtual bool read_name(int id, std::string& name);
  // The last id the system handed out to a process or thread, when it tells: one that started
  // after an earlier answer has an id above that answer and up to this one, until the ids wrap
  // around. None when unknown; the table then lists everything on every refresh.
  virtual std::optional<int> last_id() { return std::nullopt; }
};

// The Linux reader: a process's name is <root>/<pid>/comm (what it calls itself, so a client
// under a compatibility loader still shows its own name) and its arguments <root>/<pid>/cmdline;
// each further thread has its own in <root>/<pid>/task/<tid>/ (a thread may name itself), also
// reachable as <root>/<tid>/. The last id is the last field of <root>/loadavg, which the kernel
// gives for the reader's own process namespace: it is used only while <root>/self is this
// process, so that the ids and the listing come from the same namespace.
// Reads at most `max_cmdline` bytes of a command line; an argument cut by that limit is dropped.
class ProcFsReader final : public ProcessReader {
 public:
  static constexpr std::size_t default_max_cmdline = 256 * 1024;

  explicit ProcFsReader(std::filesystem::path root = "/proc",
                        std::size_t max_cmdline = default_max_cmdline);
  std::vector<int> list() override;
  bool read(int id, ProcessInfo& into) override;
  bool read_name(int id, std::string& name) override;
  std::optional<int> last_id() override;

 private:
  const std::string& path_of(int id, std::string_view file);

  std::string root_;
  std::size_t max_cmdline_;
  std::string path_;
  std::string buffer_;
  std::unordered_map<int, int> thread_owner_;  // tid -> pid of the last list()
  std::optional<bool> own_namespace_;
};

// How much a refresh reads when the reader tells the last id handed out.
struct TableLimits {
  // A name read for the first time is read again over this many following refreshes, at the
  // 1st, 2nd, 4th, 8th... of them: a process just forked may still exec another program or name
  // itself, and a client started under a compatibility loader takes its own name only once the
  // loader has set up, which on a loaded machine can take many seconds. Most renames come at
  // once; the gaps double so that a burst of new threads (a browser starting) costs a few reads
  // each, not one per refresh.
  std::uint64_t settle_refreshes = 16;
  // Names of older entries read again per refresh, in turn, so that a later rename is seen (a
  // late one is rare: clients start as new processes). An exited entry leaves when its turn comes.
  std::size_t rechecks = 4;
  // Every so many refreshes the whole table is listed again, so that entries of exited processes
  // do not pile up between turns. A listing opens every process's thread directory, which costs
  // as much as many refreshes.
  std::uint64_t relist_every = 100;
  // More new ids than this since the last refresh: listing is cheaper than trying each.
  int max_new_ids = 1024;
};

// The process table kept from one scan to the next: every process and thread by id, with its
// name. Reading every name on every refresh costs a file read per thread, which grows with all
// the machine runs; so while the reader tells the last id handed out, a refresh reads only the
// names of the ids handed out since. A name can change under the same id (a process execs
// another program or names itself) and nothing cheap tells when: so new entries are read again a
// few times over the next refreshes, a few older ones in turn at every refresh, and each entry
// holding the client's name whenever find_client tries it. Everything is listed again now and then
// (exited entries leave) and when the ids wrapped around (then every name is read anew). Without
// the last id every refresh lists everything and reads every name. Command lines are read only by
// find_client. Iteration order is the hash table's.
class ProcessTable {
 public:
  struct Entry {
    std::string name;
    std::uint64_t first_read = 0;  // the refresh that first read it
    std::uint64_t last_read = 0;   // the refresh that last read its name
  };

  using Entries = std::unordered_map<int, Entry>;

  explicit ProcessTable(std::unique_ptr<ProcessReader> reader, TableLimits limits = {});
  void refresh();
  // Tells the table that it will not be refreshed for a while: ids may have wrapped around by the
  // next refresh, so that one lists everything and reads every name anew.
  void lose_track();
  // The first entry whose name holds the client's name, in the hash table's order of those, that
  // describes a client. The name and command line of each one tried are read anew; one that has
  // gone leaves the table.
  std::optional<DiscoveredClient> find_client();
  const Entries& entries() const { return entries_; }

 private:
  void list_all(bool keep_known);
  void read_new(int id);
  void read_again(Entries::iterator it);
  void rename(Entries::iterator it, const std::string& name);
  Entries::iterator erase(Entries::iterator it);
  void recheck();

  std::unique_ptr<ProcessReader> reader_;
  TableLimits limits_;
  Entries entries_;
  std::unordered_set<int> named_client_;  // ids whose name holds the client's name
  std::uint64_t refreshes_ = 0;
  std::uint64_t listed_at_ = 0;
  std::optional<int> last_id_;
  std::deque<int> in_turn_;                          // ids, the next to read again first
  std::deque<std::pair<std::uint64_t, int>> fresh_;  // (first refresh, id), oldest first
  std::string name_;
  ProcessInfo process_;
};

// The port text after "--app-port=": an optional single "+", then ASCII digits only, 0 to 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

// The client described by one process, or none: the name must contain "LeagueClientUx" (case
// matters); the first "--app-port=" argument decides the port and the first
// "--remoting-auth-token=" argument the token (verbatim, possibly empty), wherever they stand.
std::optional<DiscoveredClient> client_from_process(const ProcessInfo& process);

// "Is this port still accepting?"; true when it is.
using PortProbe = std::function<bool(std::uint16_t port)>;

// A TCP connect to 127.0.0.1 at the port with a 250 ms time-out.
PortProbe loopback_probe(std::chrono::milliseconds timeout = std::chrono::milliseconds(250));

// The watcher's detector: keeps the connection while its port accepts, else scans the table.
class ClientDetector {
 public:
  explicit ClientDetector(std::unique_ptr<ProcessReader> reader = std::make_unique<ProcFsReader>(),
                          PortProbe probe = loopback_probe(), TableLimits limits = {});
  // Never fails: any error only means nothing was found along that way.
  std::optional<DiscoveredClient> check(const std::optional<DiscoveredClient>& current);

 private:
  ProcessTable table_;
  PortProbe probe_;
};

}  // namespace pravik::lcu

#include "commands/lcu_discovery/discovery.hpp"

#include "common/utf8.hpp"

#include "net/tcp_probe.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <unordered_set>
#include <utility>

namespace pravik::lcu {

namespace {

constexpr std::string_view client_name = "LeagueClientUx";
constexpr std::string_view port_prefix = "--app-port=";
constexpr std::string_view token_prefix = "--remoting-auth-token=";
// The kernel keeps 15 bytes of a name; more than this is not a comm file.
constexpr std::size_t max_name = 256;

// Reads at most `limit` bytes of a file into `out`; true when the file was longer than that.
bool read_capped(const std::filesystem::path& path, std::size_t limit, std::string& out, bool& ok) {
  out.clear();
  ok = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
  out.resize(limit + 1);
  std::size_t used = 0;
  while (used < out.size()) {
    const ssize_t got = ::read(fd, out.data() + used, out.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      out.clear();
      return false;
    }
    if (got == 0) break;
    used += std::size_t(got);
  }
  ::close(fd);
  ok = true;
  const bool longer = used > limit;
  out.resize(std::min(used, limit));
  return longer;
}

const std::string* first_with_prefix(const std::vector<std::string>& args,
                                     std::string_view prefix) {
  for (const auto& arg : args) {
    if (arg.starts_with(prefix)) return &arg;
  }
  return nullptr;
}

// The numeric entries of a directory: process ids under /proc, thread ids under task/.
std::vector<int> numeric_entries(const std::filesystem::path& dir_path) {
  std::vector<int> ids;
  DIR* dir = ::opendir(dir_path.c_str());
  if (dir == nullptr) return ids;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    int id = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (ec == std::errc() && end == name.data() + name.size() && id > 0) ids.push_back(id);
  }
  ::closedir(dir);
  return ids;
}

}  // namespace

ProcFsReader::ProcFsReader(std::filesystem::path root, std::size_t max_cmdline)
    : root_(std::move(root)), max_cmdline_(max_cmdline) {}

std::vector<int> ProcFsReader::list() {
  thread_owner_.clear();
  std::vector<int> ids = numeric_entries(root_);
  const std::size_t processes = ids.size();
  for (std::size_t i = 0; i < processes; ++i) {
    const int pid = ids[i];
    // The main thread's id is the process's own, listed already.
    for (const int tid : numeric_entries(root_ / std::to_string(pid) / "task")) {
      if (tid == pid || !thread_owner_.emplace(tid, pid).second) continue;
      ids.push_back(tid);
    }
  }
  return ids;
}

bool ProcFsReader::read(int id, ProcessInfo& into) {
  const auto owner = thread_owner_.find(id);
  const auto dir = owner == thread_owner_.end()
                       ? root_ / std::to_string(id)
                       : root_ / std::to_string(owner->second) / "task" / std::to_string(id);
  bool ok = false;
  read_capped(dir / "comm", max_name, buffer_, ok);
  if (!ok) return false;
  if (!buffer_.empty() && buffer_.back() == '\n') buffer_.pop_back();
  into.name.clear();
  utf8::append_lossy(buffer_, into.name);

  // Kernel threads and zombies have an empty command line; an unreadable one counts the same.
  const bool cut = read_capped(dir / "cmdline", max_cmdline_, buffer_, ok);
  std::string_view rest = buffer_;
  if (cut) {
    // The last argument lost its end to the limit: a shortened "--app-port=" value would
    // still parse, so the piece is dropped.
    const auto last_nul = rest.rfind('\0');
    rest = last_nul == std::string_view::npos ? std::string_view() : rest.substr(0, last_nul + 1);
  }
  std::size_t count = 0;
  while (!rest.empty()) {
    const auto nul = rest.find('\0');
    const auto arg = rest.substr(0, nul);
    if (count == into.args.size()) into.args.emplace_back();
    into.args[count].clear();
    utf8::append_lossy(arg, into.args[count]);
    ++count;
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  into.args.resize(count);
  return true;
}

ProcessTable::ProcessTable(std::unique_ptr<ProcessReader> reader) : reader_(std::move(reader)) {}

void ProcessTable::refresh() {
  const auto pids = reader_->list();
  const std::unordered_set<int> running(pids.begin(), pids.end());
  std::erase_if(processes_, [&](const auto& entry) { return !running.contains(entry.first); });
  for (const int pid : pids) {
    if (!reader_->read(pid, processes_[pid])) processes_.erase(pid);
  }
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::uint32_t(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::optional<DiscoveredClient> client_from_process(const ProcessInfo& process) {
  if (process.name.find(client_name) == std::string::npos) return std::nullopt;
  const std::string* port_arg = first_with_prefix(process.args, port_prefix);
  if (port_arg == nullptr) return std::nullopt;
  const auto port = parse_port(std::string_view(*port_arg).substr(port_prefix.size()));
  if (!port) return std::nullopt;
  const std::string* token_arg = first_with_prefix(process.args, token_prefix);
  if (token_arg == nullptr) return std::nullopt;
  return DiscoveredClient{*port, token_arg->substr(token_prefix.size())};
}

std::optional<DiscoveredClient> find_client(const ProcessTable& table) {
  for (const auto& [pid, process] : table.processes()) {
    if (auto client = client_from_process(process)) return client;
  }
  return std::nullopt;
}

PortProbe loopback_probe(std::chrono::milliseconds timeout) {
  return [timeout](std::uint16_t port) {
    return net::tcp_probe("127.0.0.1", port, timeout).has_value();
  };
}

ClientDetector::ClientDetector(std::unique_ptr<ProcessReader> reader, PortProbe probe)
    : table_(std::move(reader)), probe_(std::move(probe)) {}

std::optional<DiscoveredClient> ClientDetector::check(
    const std::optional<DiscoveredClient>& current) {
  if (current && probe_(current->port)) return current;
  // A failed probe is no error: the scan decides.
  table_.refresh();
  return find_client(table_);
}

}  // namespace pravik::lcu

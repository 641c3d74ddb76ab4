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
bool read_capped(const std::string& path, std::size_t limit, std::string& out, bool& ok) {
  out.clear();
  ok = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
  out.resize(limit + 1);
  std::size_t used = 0;
  while (used < out.size()) {
    const std::size_t asked = out.size() - used;
    const ssize_t got = ::read(fd, out.data() + used, asked);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      out.clear();
      return false;
    }
    used += std::size_t(got);
    // These files (procfs and regular ones) end where a read comes up short: asking again for
    // the end would cost one more call per file.
    if (std::size_t(got) < asked) break;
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
std::vector<int> numeric_entries(const std::string& dir_path) {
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

bool holds_client_name(std::string_view name) {
  return name.find(client_name) != std::string_view::npos;
}

}  // namespace

bool ProcessReader::read_name(int id, std::string& name) {
  ProcessInfo process;
  if (!read(id, process)) return false;
  name = std::move(process.name);
  return true;
}

ProcFsReader::ProcFsReader(std::filesystem::path root, std::size_t max_cmdline)
    : root_(root.string()), max_cmdline_(max_cmdline) {}

const std::string& ProcFsReader::path_of(int id, std::string_view file) {
  path_.assign(root_);
  const auto owner = thread_owner_.find(id);
  if (owner != thread_owner_.end()) {
    path_ += '/';
    path_ += std::to_string(owner->second);
    path_ += "/task";
  }
  path_ += '/';
  path_ += std::to_string(id);
  path_ += '/';
  path_ += file;
  return path_;
}

std::vector<int> ProcFsReader::list() {
  thread_owner_.clear();
  std::vector<int> ids = numeric_entries(root_);
  const std::size_t processes = ids.size();
  for (std::size_t i = 0; i < processes; ++i) {
    const int pid = ids[i];
    // The main thread's id is the process's own, listed already.
    for (const int tid : numeric_entries(root_ + '/' + std::to_string(pid) + "/task")) {
      if (tid == pid || !thread_owner_.emplace(tid, pid).second) continue;
      ids.push_back(tid);
    }
  }
  return ids;
}

bool ProcFsReader::read_name(int id, std::string& name) {
  bool ok = false;
  read_capped(path_of(id, "comm"), max_name, buffer_, ok);
  if (!ok) return false;
  if (!buffer_.empty() && buffer_.back() == '\n') buffer_.pop_back();
  name.clear();
  utf8::append_lossy(buffer_, name);
  return true;
}

bool ProcFsReader::read(int id, ProcessInfo& into) {
  if (!read_name(id, into.name)) return false;

  // Kernel threads and zombies have an empty command line; an unreadable one counts the same.
  bool ok = false;
  const bool cut = read_capped(path_of(id, "cmdline"), max_cmdline_, buffer_, ok);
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

std::optional<int> ProcFsReader::last_id() {
  if (!own_namespace_) {
    // A /proc of another process namespace than this process's would list other ids than the
    // ones loadavg counts.
    std::error_code error;
    const auto self = std::filesystem::read_symlink(root_ + "/self", error);
    own_namespace_ = !error && self.native() == std::to_string(::getpid());
  }
  if (!*own_namespace_) return std::nullopt;
  bool ok = false;
  read_capped(root_ + "/loadavg", 128, buffer_, ok);
  if (!ok) return std::nullopt;
  // "0.20 0.18 0.12 1/80 11206": the last field.
  std::string_view text = buffer_;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  text.remove_prefix(std::min(text.size(), text.rfind(' ') + 1));
  int id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
  return id;
}

ProcessTable::ProcessTable(std::unique_ptr<ProcessReader> reader, TableLimits limits)
    : reader_(std::move(reader)), limits_(limits) {}

void ProcessTable::rename(Entries::iterator it, const std::string& name) {
  it->second.name = name;
  it->second.last_read = refreshes_;
  if (holds_client_name(name)) {
    named_client_.insert(it->first);
  } else {
    named_client_.erase(it->first);
  }
}

ProcessTable::Entries::iterator ProcessTable::erase(Entries::iterator it) {
  named_client_.erase(it->first);
  return entries_.erase(it);
}

void ProcessTable::read_new(int id) {
  if (!reader_->read_name(id, name_)) {
    if (const auto it = entries_.find(id); it != entries_.end()) erase(it);
    return;
  }
  const auto [it, inserted] = entries_.try_emplace(id);
  it->second.first_read = refreshes_;
  rename(it, name_);
  fresh_.emplace_back(refreshes_, id);
  if (inserted) in_turn_.push_back(id);
}

void ProcessTable::read_again(Entries::iterator it) {
  if (reader_->read_name(it->first, name_)) {
    rename(it, name_);
  } else {
    erase(it);
  }
}

void ProcessTable::list_all(bool keep_known) {
  const auto ids = reader_->list();
  const std::unordered_set<int> running(ids.begin(), ids.end());
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = running.contains(it->first) ? std::next(it) : erase(it);
  }
  for (const int id : ids) {
    if (!keep_known || !entries_.contains(id)) read_new(id);
  }
  listed_at_ = refreshes_;
  // The turn goes on where it was, without the ids that left and without repeats; starting it
  // over would read the same few names again and again.
  std::unordered_set<int> queued;
  std::deque<int> turn;
  for (const int id : in_turn_) {
    if (entries_.contains(id) && queued.insert(id).second) turn.push_back(id);
  }
  for (const auto& entry : entries_) {
    if (queued.insert(entry.first).second) turn.push_back(entry.first);
  }
  in_turn_.swap(turn);
}

void ProcessTable::lose_track() {
  last_id_.reset();
}

void ProcessTable::refresh() {
  ++refreshes_;
  const auto last = reader_->last_id();
  if (!last) {
    // Nothing tells what changed: every name is read anew.
    last_id_.reset();
    list_all(false);
    fresh_.clear();
    return;
  }
  const bool in_order = last_id_ && *last >= *last_id_;
  if (!in_order || *last - *last_id_ > limits_.max_new_ids ||
      refreshes_ - listed_at_ >= limits_.relist_every) {
    // Only after the ids wrapped around can a known id now name another process.
    list_all(in_order);
  } else {
    for (std::int64_t id = std::int64_t(*last_id_) + 1; id <= *last; ++id) read_new(int(id));
  }
  last_id_ = last;
  recheck();
}

void ProcessTable::recheck() {
  while (!fresh_.empty() && fresh_.front().first + limits_.settle_refreshes < refreshes_) {
    fresh_.pop_front();
  }
  for (const auto& [first, id] : fresh_) {
    const std::uint64_t age = refreshes_ - first;
    if ((age & (age - 1)) != 0) continue;  // read again only at ages 1, 2, 4, 8...
    const auto it = entries_.find(id);
    // Gone, read anew as another since, or read already in this refresh.
    if (it == entries_.end() || it->second.first_read != first) continue;
    if (it->second.last_read != refreshes_) read_again(it);
  }
  std::size_t budget = limits_.rechecks;
  for (std::size_t lap = in_turn_.size(); budget > 0 && lap > 0; --lap) {
    const int id = in_turn_.front();
    in_turn_.pop_front();
    const auto it = entries_.find(id);
    if (it == entries_.end()) continue;  // left the table: out of the turn too
    in_turn_.push_back(id);
    if (it->second.last_read == refreshes_) continue;
    --budget;
    read_again(it);
  }
}

std::optional<DiscoveredClient> ProcessTable::find_client() {
  for (auto id = named_client_.begin(); id != named_client_.end();) {
    const auto it = entries_.find(*id);
    ++id;  // before the entry may leave the table and the set
    // The command line is read anew on every scan; so is the name, which may have changed.
    if (!reader_->read(it->first, process_)) {
      erase(it);
      continue;
    }
    rename(it, process_.name);
    if (auto client = client_from_process(process_)) return client;
  }
  return std::nullopt;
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
  if (!holds_client_name(process.name)) return std::nullopt;
  const std::string* port_arg = first_with_prefix(process.args, port_prefix);
  if (port_arg == nullptr) return std::nullopt;
  const auto port = parse_port(std::string_view(*port_arg).substr(port_prefix.size()));
  if (!port) return std::nullopt;
  const std::string* token_arg = first_with_prefix(process.args, token_prefix);
  if (token_arg == nullptr) return std::nullopt;
  return DiscoveredClient{*port, token_arg->substr(token_prefix.size())};
}

PortProbe loopback_probe(std::chrono::milliseconds timeout) {
  return [timeout](std::uint16_t port) {
    return net::tcp_probe("127.0.0.1", port, timeout).has_value();
  };
}

ClientDetector::ClientDetector(std::unique_ptr<ProcessReader> reader, PortProbe probe,
                               TableLimits limits)
    : table_(std::move(reader), limits), probe_(std::move(probe)) {}

std::optional<DiscoveredClient> ClientDetector::check(
    const std::optional<DiscoveredClient>& current) {
  if (current && probe_(current->port)) {
    // No scan while the client keeps its port: the table falls behind, unboundedly.
    table_.lose_track();
    return current;
  }
  // A failed probe is no error: the scan decides.
  table_.refresh();
  return table_.find_client();
}

}  // namespace pravik::lcu

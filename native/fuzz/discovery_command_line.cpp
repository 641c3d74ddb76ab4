// The discovery of the League Client from one process's name and command line, as the Linux
// process reader finds them: <root>/<pid>/comm and <root>/<pid>/cmdline in a folder of the
// target's own, read by the real reader through the watcher's detector.
//
// Input: one byte choosing the command-line limit (0 mod 4: the default; otherwise 1 to 64
// bytes), one byte giving the length of the name, the name's bytes, then the command line's
// bytes (arguments separated by NUL).
//
// Properties: the name and arguments are the file's, decoded lossily, without an argument the
// limit cut short; the client is found exactly when the name holds "LeagueClientUx", the first
// "--app-port=" argument holds an optional "+" and digits up to 65535 and some argument starts
// with "--remoting-auth-token=", with that port and the rest of the first such argument as token.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/lcu_discovery/discovery.hpp"
#include "common/utf8.hpp"
#include "support/check.hpp"

namespace {

namespace fs = std::filesystem;
namespace lcu = pravik::lcu;
using pravik::fuzz::check;

constexpr int pid = 4242;

const fs::path& proc_root() {
  static const fs::path root = [] {
    fs::path dir = pravik::fuzz::scratch_folder("proc");
    fs::create_directories(dir / std::to_string(pid));
    return dir;
  }();
  return root;
}

void write_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0, "the process folder is writable", [&] { return path.string(); });
  const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  check(whole, "the process files are written whole");
}

// The arguments the reader must see: the file up to the limit, less an argument the limit cut.
std::vector<std::string> expected_args(std::string_view cmdline, std::size_t limit) {
  if (cmdline.size() > limit) {
    cmdline = cmdline.substr(0, limit);
    const auto last = cmdline.rfind('\0');
    cmdline = last == std::string_view::npos ? std::string_view() : cmdline.substr(0, last + 1);
  }
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < cmdline.size(); ++i) {
    if (cmdline[i] != '\0') {
      current += cmdline[i];
      continue;
    }
    args.push_back(pravik::utf8::lossy(current));
    current.clear();
  }
  if (!current.empty()) args.push_back(pravik::utf8::lossy(current));
  return args;
}

std::optional<std::uint16_t> expected_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 5) return std::nullopt;
  const unsigned long value = std::stoul(std::string(text));
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<lcu::DiscoveredClient> expected_client(const std::string& name,
                                                     const std::vector<std::string>& args) {
  if (name.find("LeagueClientUx") == std::string::npos) return std::nullopt;
  const std::string* port_arg = nullptr;
  const std::string* token_arg = nullptr;
  for (const auto& arg : args) {
    if (port_arg == nullptr && arg.starts_with("--app-port=")) port_arg = &arg;
    if (token_arg == nullptr && arg.starts_with("--remoting-auth-token=")) token_arg = &arg;
  }
  if (port_arg == nullptr || token_arg == nullptr) return std::nullopt;
  const auto port = expected_port(std::string_view(*port_arg).substr(11));
  if (!port) return std::nullopt;
  return lcu::DiscoveredClient{*port, token_arg->substr(22)};
}

// The watcher keeps one detector, and its process table, for its whole life; so does the target,
// one for each limit.
struct Readers {
  explicit Readers(std::size_t limit)
      : reader(proc_root(), limit),
        scanning(std::make_unique<lcu::ProcFsReader>(proc_root(), limit),
                 [](std::uint16_t) { return false; }),
        probing(std::make_unique<lcu::ProcFsReader>(proc_root(), limit),
                [](std::uint16_t port) { return port == 1; }) {}
  lcu::ProcFsReader reader;
  lcu::ClientDetector scanning;
  lcu::ClientDetector probing;
};

Readers& readers_for(std::size_t limit) {
  static std::map<std::size_t, std::unique_ptr<Readers>> readers;
  auto& slot = readers[limit];
  if (!slot) slot = std::make_unique<Readers>(limit);
  return *slot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t limit =
      data[0] % 4 == 0 ? lcu::ProcFsReader::default_max_cmdline : std::size_t(data[0] >> 2) + 1;
  const std::string_view rest = pravik::fuzz::as_text(data + 2, size - 2);
  const std::string_view comm = rest.substr(0, data[1]);
  const std::string_view cmdline = rest.substr(comm.size());

  const fs::path dir = proc_root() / std::to_string(pid);
  write_file(dir / "comm", comm);
  write_file(dir / "cmdline", cmdline);

  // What the kernel's comm file holds ends with a newline, which is not part of the name.
  std::string_view name_bytes = comm.substr(0, 256);
  if (name_bytes.ends_with('\n')) name_bytes.remove_suffix(1);
  const std::string name = pravik::utf8::lossy(name_bytes);
  const auto args = expected_args(cmdline, limit);

  auto& readers = readers_for(limit);
  check(readers.reader.list() == std::vector<int>{pid}, "the process folder lists the one process");
  lcu::ProcessInfo info;
  check(readers.reader.read(pid, info), "the process is read");
  check(info.name == name, "the name is the comm file's, decoded");
  check(info.args == args, "the arguments are the command line's, none cut by the limit",
        [&] { return std::to_string(info.args.size()) + " / " + std::to_string(args.size()); });
  for (const auto& arg : info.args) check(pravik::utf8::is_valid(arg), "arguments are UTF-8");

  const auto expected = expected_client(name, args);
  check(lcu::client_from_process(info) == expected, "the client is the one its arguments name");
  check(readers.scanning.check(std::nullopt) == expected, "the detector finds the same client");
  // A known client whose port still accepts is kept without a scan.
  const lcu::DiscoveredClient known{1, "known"};
  check(readers.probing.check(known) == known, "a client whose port accepts is kept");
  return 0;
}

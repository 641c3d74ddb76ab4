#include "commands/dragon/cache_store.hpp"

#include "common/local_file.hpp"
#include "common/utf8.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

namespace pravik::dragon {

namespace {

// Numbers the temporary files of this process, so that two writes of one target at once never
// share a name.
std::atomic<std::uint64_t> tmp_counter{0};

// Another process (or a crashed earlier run) may have left a temporary of the same name.
constexpr int max_name_tries = 64;

std::string os_text(int code) {
  return std::system_category().message(code);
}

char32_t decode(std::string_view s, std::size_t i, std::size_t len) {
  const auto at = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(s[k])); };
  switch (len) {
    case 1:
      return at(i);
    case 2:
      return (at(i) & 0x1F) << 6 | (at(i + 1) & 0x3F);
    case 3:
      return (at(i) & 0x0F) << 12 | (at(i + 1) & 0x3F) << 6 | (at(i + 2) & 0x3F);
    default:
      return (at(i) & 0x07) << 18 | (at(i + 1) & 0x3F) << 12 | (at(i + 2) & 0x3F) << 6 |
             (at(i + 3) & 0x3F);
  }
}

// The Unicode White_Space property.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Trims white space at both ends of valid UTF-8 text.
std::string trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const std::size_t len = utf8::sequence_length(s, begin);
    if (!is_space(decode(s, begin, len))) break;
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!is_space(decode(s, start, end - start))) break;
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

// The target split into its directory and its last component, the way a path names a file:
// trailing separators and "." are not components; ".." and the root name no file.
struct Split {
  fs::path parent;
  std::optional<fs::path> name;
};

Split split(const fs::path& path) {
  std::vector<fs::path> parts;
  for (const auto& part : path) {
    if (part.empty() || part == ".") continue;
    parts.push_back(part);
  }
  Split out;
  if (parts.empty()) return out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) out.parent /= parts[i];
  const fs::path& last = parts.back();
  if (last == ".." || last == path.root_directory()) return out;
  out.name = last;
  return out;
}

// Writes all bytes, through short writes and interruptions; 0 or the error number.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    bytes.remove_prefix(std::size_t(put));
  }
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

fs::path cache_root(const fs::path& app_data_dir) {
  return app_data_dir / cache_dir_name;
}

fs::path version_file(const fs::path& root) {
  return root / "version.txt";
}

fs::path versioned_dir(const fs::path& root) {
  return root / "ddragon" / "versioned";
}

fs::path static_dir(const fs::path& root) {
  return root / "ddragon" / "static";
}

fs::path cdragon_dir(const fs::path& root) {
  return root / "cdragon";
}

namespace {

// The write of atomic_write and atomic_write_if; without `current` nothing is superseded.
Result<Commit> write_through_temporary(const fs::path& target, std::string_view bytes,
                                       const std::function<bool()>* current,
                                       const AtomicWriteHooks& hooks) {
  const auto still_current = [&] { return current == nullptr || (*current)(); };
  // A failure of a write whose cache has been replaced meanwhile is that replacement's doing.
  const auto failed = [&](std::string text) -> Result<Commit> {
    if (!still_current()) return Commit::superseded;
    return Error{std::move(text)};
  };
  if (!still_current()) return Commit::superseded;

  const Split where = split(target);
  if (!where.parent.empty()) {
    std::error_code ec;
    fs::create_directories(where.parent, ec);
    if (ec) return failed("create cache dir: " + ec.message());
  }
  if (!where.name || !utf8::is_valid(where.name->native())) return Error{"invalid cache file name"};
  const std::string name = where.name->native();
  const fs::path final_path = where.parent / name;

  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < max_name_tries && fd < 0; ++attempt) {
    const std::uint64_t n = tmp_counter.fetch_add(1);
    tmp = where.parent / (name + "." + std::to_string(n) + ".tmp");
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return failed("write cache tmp: " + os_text(errno));
  }
  if (fd < 0) return failed("write cache tmp: " + os_text(EEXIST));

  int error = write_all(fd, bytes);
  // close() reports late write errors on some file systems.
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) {
    ::unlink(tmp.c_str());
    return failed("write cache tmp: " + os_text(error));
  }
  if (hooks.before_rename) {
    if (auto go = hooks.before_rename(); !go) {
      ::unlink(tmp.c_str());
      return failed("commit cache file: " + go.error());
    }
  }
  // From here to the rename a change of the cache may still begin; it moves the tree aside before
  // deleting it (remove_tree), so this rename then finds no temporary file or lands in the tree
  // being deleted, never in the cache that follows.
  if (!still_current()) {
    ::unlink(tmp.c_str());
    return Commit::superseded;
  }
  // The directory is not synced: after a power loss the old file is as good as the new one
  // for a cache, and the synced temporary never shows as a half-written target.
  if (::rename(tmp.c_str(), final_path.c_str()) != 0) {
    const int code = errno;
    ::unlink(tmp.c_str());
    return failed("commit cache file: " + os_text(code));
  }
  return Commit::stored;
}

}  // namespace

Result<void> atomic_write(const fs::path& target, std::string_view bytes,
                          const AtomicWriteHooks& hooks) {
  auto written = write_through_temporary(target, bytes, nullptr, hooks);
  if (!written) return std::move(written).take_error();
  return {};
}

Result<Commit> atomic_write_if(const fs::path& target, std::string_view bytes,
                               const std::function<bool()>& current,
                               const AtomicWriteHooks& hooks) {
  return write_through_temporary(target, bytes, &current, hooks);
}

std::string cache_file_name(const fs::path& path) {
  const Split where = split(path);
  if (!where.name || !utf8::is_valid(where.name->native())) return "?";
  return where.name->native();
}

std::optional<std::string> read_text_file(const fs::path& path, std::size_t max_bytes) {
  // Whatever keeps the file from being read (a FIFO, a device, a directory, a huge file), the
  // caller treats as no file: a cache miss, or no cached version.
  auto text = local_file::read_regular(path, max_bytes);
  if (!text || !*text || !utf8::is_valid(**text)) return std::nullopt;
  return std::move(**text);
}

std::optional<std::string> read_cached_version(const fs::path& root) {
  auto text = read_text_file(version_file(root), max_version_file_bytes);
  if (!text) return std::nullopt;
  return trim(*text);
}

std::error_code remove_tree(const fs::path& dir) {
  const fs::path aside = dir.parent_path() / (dir.filename().native() + ".old");
  std::error_code ec;
  fs::remove_all(aside, ec);  // what a run that ended midway left
  if (::rename(dir.c_str(), aside.c_str()) == 0) {
    fs::remove_all(aside, ec);
    return ec;
  }
  if (errno == ENOENT) return {};
  ec.clear();
  fs::remove_all(dir, ec);
  return ec;
}

bool is_cache_temporary(std::string_view file_name) {
  constexpr std::string_view suffix = ".tmp";
  if (!file_name.ends_with(suffix)) return false;
  file_name.remove_suffix(suffix.size());
  const std::size_t dot = file_name.rfind('.');
  // A target's name before the counter: never empty.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == file_name.size()) return false;
  return file_name.find_first_not_of("0123456789", dot + 1) == std::string_view::npos;
}

void remove_stale_temporaries(const fs::path& root) {
  (void)local_file::remove_stale_temporaries(root, true, is_cache_temporary);
}

void clear_versioned_cache(const fs::path& root) {
  // What a failed deletion leaves stays, as documented.
  (void)remove_tree(versioned_dir(root));
}

boost::asio::awaitable<Result<void>> atomic_write(net::Runtime& runtime, fs::path target,
                                                  std::string bytes) {
  co_return co_await runtime.run_blocking([&] { return atomic_write(target, bytes); });
}

boost::asio::awaitable<std::optional<std::string>> read_cached_version(net::Runtime& runtime,
                                                                       fs::path root) {
  co_return co_await runtime.run_blocking([&] { return read_cached_version(root); });
}

boost::asio::awaitable<void> clear_versioned_cache(net::Runtime& runtime, fs::path root) {
  co_await runtime.run_blocking([&] { clear_versioned_cache(root); });
}

boost::asio::awaitable<void> remove_stale_temporaries(net::Runtime& runtime, fs::path root) {
  co_await runtime.run_blocking([&] { remove_stale_temporaries(root); });
}

}  // namespace pravik::dragon

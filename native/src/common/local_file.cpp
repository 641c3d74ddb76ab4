/*
 * Opens and reads regular files under a size limit, and clears out old temporary files.
 * open_regular yields a RegularFile that owns the descriptor together with its status, and
 * read_all relies on both; read_regular chains the two. A missing file is a success holding an
 * empty optional, so callers must test the result and then the optional.
 */
#include "common/local_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace pravik::local_file {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view not_regular = "is not a regular file";

Error cannot_read(int code) {
  return Error{"cannot be read: " + std::string(std::strerror(code))};
}

Error too_large(std::size_t max_bytes) {
  return Error{"is larger than " + std::to_string(max_bytes) + " bytes"};
}

}  // namespace

// The source is left with -1, which its destructor skips, so the descriptor is closed once.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), status_(other.status_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    status_ = other.status_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::string> RegularFile::read_all(std::size_t max_bytes) const {
  // A sparse file may claim far more than the disk holds; its size alone refuses it.
  if (status_.st_size < 0 || static_cast<std::uintmax_t>(status_.st_size) > max_bytes) {
    return too_large(max_bytes);
  }
  // Guards the addition: SIZE_MAX + 1 would wrap to 0.
  const std::size_t limit = max_bytes == SIZE_MAX ? max_bytes : max_bytes + 1;
  std::string bytes;
  // One byte more than the size seen at open tells a file that has grown since.
  bytes.resize(std::min(static_cast<std::size_t>(status_.st_size), max_bytes) + 1);
  // With a 10-byte file and a limit of 100, the buffer holds 11 bytes: the first read gets 10, the
  // next gets 0 and ends the loop, and the buffer is cut to 10.
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (done >= limit) return too_large(max_bytes);
      // Doubles, with a floor of 4096 and a ceiling of one byte over the maximum: a full 11-byte
      // buffer under a limit of 100 grows to 101.
      bytes.resize(std::min(limit, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    // The explicit offset leaves the descriptor's own position alone, so a repeated call starts
    // from the beginning again.
    const ssize_t got =
        ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return cannot_read(errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done > max_bytes) return too_large(max_bytes);
  bytes.resize(done);
  return bytes;
}

Result<std::optional<RegularFile>> open_regular(const fs::path& path, Links links) {
  struct stat seen {};
  // Looked at first, so that a device is never opened: opening some has effects of its own.
  const int looked =
      links == Links::follow ? ::stat(path.c_str(), &seen) : ::lstat(path.c_str(), &seen);
  if (looked != 0) {
    if (errno == ENOENT) return std::optional<RegularFile>();
    return cannot_read(errno);
  }
  if (!S_ISREG(seen.st_mode)) return Error{std::string(not_regular)};

  // O_NONBLOCK: should a FIFO take the file's place after the look, opening it does not wait for
  // a writer; the status of what was opened refuses it below.
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // The file can vanish between the look and the open; that counts as missing too.
    if (errno == ENOENT) return std::optional<RegularFile>();
    if (errno == ELOOP && links == Links::refuse) return Error{std::string(not_regular)};
    return cannot_read(errno);
  }
  // Takes ownership before the checks below, so each of their returns closes the descriptor. fstat
  // then replaces the earlier status with that of the file really opened.
  RegularFile file(fd, seen);
  if (::fstat(fd, &file.status_) != 0) return cannot_read(errno);
  if (!S_ISREG(file.status_.st_mode)) return Error{std::string(not_regular)};
  return std::optional<RegularFile>(std::move(file));
}

Result<std::optional<std::string>> read_regular(const fs::path& path, std::size_t max_bytes) {
  auto file = open_regular(path);
  if (!file) return std::move(file).take_error();
  if (!*file) return std::optional<std::string>();
  auto bytes = (*file)->read_all(max_bytes);
  if (!bytes) return std::move(bytes).take_error();
  return std::optional<std::string>(std::move(*bytes));
}

// Inode numbers are unique only within one device, so both must match.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Paths are collected first and unlinked afterwards, so the directory does not change under the
// iterator. The result counts successful removals only.
std::size_t remove_stale_temporaries(
    const fs::path& dir, bool recursive,
    const std::function<bool(std::string_view name)>& is_temporary) {
  const auto now = fs::file_time_type::clock::now();
  std::vector<fs::path> stale;
  auto consider = [&](const fs::directory_entry& entry) {
    if (!is_temporary(entry.path().filename().native())) return;
    std::error_code ec;
    // symlink_status does not follow links, so a link with a matching name is left alone.
    if (entry.symlink_status(ec).type() != fs::file_type::regular || ec) return;
    const auto modified = entry.last_write_time(ec);
    // A modification time in the future gives a negative age, which keeps the file.
    if (ec || now - modified < stale_temporary_age) return;
    stale.push_back(entry.path());
  };
  std::error_code ec;
  const auto options = fs::directory_options::skip_permission_denied;
  if (recursive) {
    // An iteration error ends the walk without being reported; what was collected until then is
    // still removed.
    for (fs::recursive_directory_iterator it(dir, options, ec), end; !ec && it != end;
         it.increment(ec)) {
      consider(*it);
    }
  } else {
    for (fs::directory_iterator it(dir, options, ec), end; !ec && it != end; it.increment(ec)) {
      consider(*it);
    }
  }
  std::size_t removed = 0;
  for (const auto& path : stale) {
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace pravik::local_file

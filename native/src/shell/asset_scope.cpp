#include "shell/asset_scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "shell/percent.hpp"

namespace pravik::shell {
namespace {

std::optional<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool has_parent_segment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The absolute path an asset URL names, before any link is followed.
Result<std::string> decoded_path(std::string_view encoded_path) {
  auto decoded = percent_decode(encoded_path);
  if (!decoded) return fail("malformed asset path");
  if (decoded->find('\0') != std::string::npos) return fail("asset path contains a NUL byte");
  // The URL's own leading "/" separates the host from the encoded absolute path.
  std::string_view rest = *decoded;
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::string path;
  if (rest.empty() || rest.front() != '/') path = "/";
  path += rest;
  if (has_parent_segment(path)) return fail("asset path contains '..'");
  return path;
}

}  // namespace

Result<void> AssetScope::allow_directory(const std::filesystem::path& directory) {
  auto real = real_path(directory.string());
  if (!real) return fail("cannot allow " + directory.string() + ": no such directory");
  struct stat info {};
  if (::stat(real->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return fail("cannot allow " + directory.string() + ": not a directory");
  }
  std::lock_guard lock(mutex_);
  allowed_.push_back(std::move(*real));
  return {};
}

bool AssetScope::in_scope(const std::string& real) const {
  std::lock_guard lock(mutex_);
  for (const auto& dir : allowed_) {
    if (dir == "/") return true;
    // "/data/cache-evil" must not pass for "/data/cache": compare whole segments.
    if (real.size() > dir.size() && real.compare(0, dir.size(), dir) == 0 &&
        real[dir.size()] == '/') {
      return true;
    }
  }
  return false;
}

Result<AssetFile> AssetScope::read(std::string_view encoded_path) const {
  auto path = decoded_path(encoded_path);
  if (!path) return std::move(path).take_error();
  // Links are resolved first so that one inside the scope may name a file inside it; every check
  // after that is made on the opened descriptor, so a name swapped in the meantime (for a link, a
  // FIFO or a device) is never read. O_NONBLOCK: opening a FIFO must not wait for a writer.
  auto real = real_path(*path);
  if (!real) return fail("asset not found");
  Fd fd(::open(real->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return fail("asset cannot be opened");
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return fail("asset is not a regular file");
  }
  auto opened = real_path("/proc/self/fd/" + std::to_string(fd.get()));
  if (!opened) return fail("asset cannot be opened");
  if (!in_scope(*opened)) return fail("asset path is outside the allowed scope");

  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("asset cannot be read");
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return AssetFile{std::filesystem::path(*opened), std::move(bytes)};
}

}  // namespace pravik::shell

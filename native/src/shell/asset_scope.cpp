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

Result<std::filesystem::path> AssetScope::resolve(std::string_view encoded_path) const {
  auto decoded = percent_decode(encoded_path);
  if (!decoded) return fail("malformed asset path");
  if (decoded->find('\0') != std::string::npos) return fail("asset path contains a NUL byte");
  std::string path = *decoded;
  // The URL's own leading "/" separates the host from the encoded absolute path.
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty() || path.front() != '/') path.insert(0, "/");
  if (has_parent_segment(path)) return fail("asset path contains '..'");

  auto real = real_path(path);
  if (!real) return fail("asset not found");
  struct stat info {};
  if (::stat(real->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return fail("asset is not a regular file");
  }
  if (!in_scope(*real)) return fail("asset path is outside the allowed scope");
  return std::filesystem::path(*real);
}

Result<AssetFile> AssetScope::read(std::string_view encoded_path) const {
  auto checked = resolve(encoded_path);
  if (!checked) return Error{checked.error()};
  const std::string real = checked->string();

  Fd fd(::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return fail("asset cannot be opened");
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return fail("asset is not a regular file");
  }
  // A directory above the file may have been swapped for a link since the check.
  auto opened = real_path("/proc/self/fd/" + std::to_string(fd.get()));
  if (!opened || *opened != real) return fail("asset path changed while it was opened");

  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return AssetFile{*checked, std::move(bytes)};
}

}  // namespace pravik::shell

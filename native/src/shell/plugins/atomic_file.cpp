#include "shell/plugins/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pravik::shell::plugins {
namespace {

// mkostemp's template, replaced by as many letters and digits.
constexpr std::string_view kTemplate = "XXXXXX";

Error os_error(std::string_view step) {
  return fail(std::string(step) + ": " + std::strerror(errno));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                   mode_t mode) {
  const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
  // A dot name, so that a temporary left by a crash stays out of the way.
  std::string temp =
      (dir / ("." + target.filename().string() + "." + std::string(kTemplate))).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return os_error("create a temporary file");

  auto abandon = [&](std::string_view step) {
    Error error = os_error(step);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };
  if (!write_all(fd, bytes)) return abandon("write");
  if (::fchmod(fd, mode) != 0) return abandon("set the file mode");
  if (::fsync(fd) != 0) return abandon("sync");
  if (::close(fd) != 0) {
    Error error = os_error("close");
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    Error error = os_error("rename");
    ::unlink(temp.c_str());
    return error;
  }
  // The rename itself is durable only once the directory is synced.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    (void)::fsync(dir_fd);  // the new file is in place either way; a failure only costs durability
    ::close(dir_fd);
  }
  return {};
}

bool is_temporary_of(std::string_view file_name, std::string_view target_name) {
  if (file_name.size() != target_name.size() + 2 + kTemplate.size() || file_name[0] != '.' ||
      file_name.substr(1, target_name.size()) != target_name ||
      file_name[1 + target_name.size()] != '.') {
    return false;
  }
  for (char c : file_name.substr(file_name.size() - kTemplate.size())) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace pravik::shell::plugins

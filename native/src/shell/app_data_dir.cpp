/*
 * Finds the per-user data directory for an application identifier and creates it on request. Only
 * absolute paths from the environment or the user database are accepted, so the result never
 * depends on the working directory.
 */
#include "shell/app_data_dir.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace pravik::shell {
namespace {

std::optional<std::filesystem::path> home_directory() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  const long size_hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit. The entry's strings point into this buffer, so
  // the path is copied out before returning.
  std::string buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

Result<std::filesystem::path> resolve_app_data_dir(std::string_view identifier) {
  // The identifier must be a single path component: "com.example.app" passes, while "a/b" or ".."
  // could lead outside the base directory.
  if (identifier.empty() || identifier.find('/') != std::string_view::npos || identifier == "." ||
      identifier == "..") {
    return fail("invalid application identifier");
  }
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (auto home = home_directory()) {
    base = *home / ".local" / "share";
  } else {
    return fail("cannot resolve the application data directory: no home directory");
  }
  return base / std::string(identifier);
}

Result<std::filesystem::path> ensure_app_data_dir(std::string_view identifier) {
  auto dir = resolve_app_data_dir(identifier);
  if (!dir) return dir;
  std::filesystem::path partial;
  // Grows the path from the root one part at a time, so parents exist before their children.
  // Directories already there keep their mode.
  for (const auto& part : *dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail("cannot create " + partial.string() + ": " + std::strerror(errno));
    }
  }
  // EEXIST is also reported for a plain file of that name, so the final path is checked for being
  // a directory.
  struct stat info {};
  if (::stat(dir->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return fail("cannot create " + dir->string() + ": not a directory");
  }
  return dir;
}

}  // namespace pravik::shell

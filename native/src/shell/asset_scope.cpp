#include "shell/asset_scope.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "common/local_file.hpp"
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

Result<void> AssetScope::allow_directory(const std::filesystem::path& directory,
                                         std::size_t max_file_bytes) {
  auto real = real_path(directory.string());
  if (!real) return fail("cannot allow " + directory.string() + ": no such directory");
  struct stat info {};
  if (::stat(real->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return fail("cannot allow " + directory.string() + ": not a directory");
  }
  std::lock_guard lock(mutex_);
  allowed_.push_back({std::move(*real), max_file_bytes});
  return {};
}

std::optional<std::size_t> AssetScope::limit_for(const std::string& real) const {
  std::lock_guard lock(mutex_);
  std::optional<std::size_t> limit;
  for (const auto& [dir, max_file_bytes] : allowed_) {
    // "/data/cache-evil" must not pass for "/data/cache": compare whole segments.
    const bool inside =
        dir == "/" || (real.size() > dir.size() && real.compare(0, dir.size(), dir) == 0 &&
                       real[dir.size()] == '/');
    if (inside) limit = std::max(limit.value_or(0), max_file_bytes);
  }
  return limit;
}

Result<AssetFile> AssetScope::read(std::string_view encoded_path) const {
  auto path = decoded_path(encoded_path);
  if (!path) return std::move(path).take_error();
  // Links are resolved first so that one inside the scope may name a file inside it; every check
  // after that is made on the opened descriptor, so a name swapped in the meantime (for a link, a
  // FIFO or a device) is never read.
  auto real = real_path(*path);
  if (!real) return fail("asset not found");
  auto opened = local_file::open_regular(*real, local_file::Links::refuse);
  if (!opened) return fail("asset " + opened.error());
  if (!*opened) return fail("asset not found");
  const local_file::RegularFile& file = **opened;
  auto where = real_path("/proc/self/fd/" + std::to_string(file.descriptor()));
  if (!where) return fail("asset cannot be opened");
  const auto limit = limit_for(*where);
  if (!limit) return fail("asset path is outside the allowed scope");

  auto bytes = file.read_all(*limit);
  if (!bytes) return fail("asset " + bytes.error());
  return AssetFile{std::filesystem::path(*where), std::move(*bytes)};
}

}  // namespace pravik::shell

#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace pravik::shell {

struct AssetFile {
  std::filesystem::path path;  // the real path
  std::string bytes;
};

// The directories whose files the asset protocol may serve. Empty at start; safe from any thread.
// A path is served only when the file it opens is a regular file whose real path (symbolic links
// resolved) lies inside an allowed directory, and whose size is within that directory's limit.
class AssetScope {
 public:
  AssetScope() = default;
  AssetScope(const AssetScope&) = delete;
  AssetScope& operator=(const AssetScope&) = delete;

  // Allows an existing directory and everything below it, for files of at most max_file_bytes
  // (the file is read into memory whole: the limit is what the directory's files can be).
  Result<void> allow_directory(const std::filesystem::path& directory, std::size_t max_file_bytes);

  // Takes the percent-encoded path of an asset URL ("/%2Fhome%2Fa.png" or "/home/a.png") and
  // gives the real path and the bytes of the file it names, or why it is refused. Every check is
  // made on the opened file, which is opened without waiting, so a name swapped for a link, a FIFO
  // or a device is refused rather than read. Blocking file work: keep it off the main thread.
  Result<AssetFile> read(std::string_view encoded_path) const;

 private:
  struct Allowed {
    std::string directory;  // its real path
    std::size_t max_file_bytes;
  };
  // The largest file an allowed directory holding the path admits; none outside them all.
  std::optional<std::size_t> limit_for(const std::string& real_path) const;

  mutable std::mutex mutex_;
  std::vector<Allowed> allowed_;
};

}  // namespace pravik::shell

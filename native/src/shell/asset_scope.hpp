#pragma once

#include <filesystem>
#include <mutex>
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
// resolved) lies inside an allowed directory.
class AssetScope {
 public:
  AssetScope() = default;
  AssetScope(const AssetScope&) = delete;
  AssetScope& operator=(const AssetScope&) = delete;

  // Allows an existing directory and everything below it.
  Result<void> allow_directory(const std::filesystem::path& directory);

  // Takes the percent-encoded path of an asset URL ("/%2Fhome%2Fa.png" or "/home/a.png") and
  // gives the real path and the bytes of the file it names, or why it is refused. Every check is
  // made on the opened file, which is opened without waiting, so a name swapped for a link, a FIFO
  // or a device is refused rather than read. Blocking file work: keep it off the main thread.
  Result<AssetFile> read(std::string_view encoded_path) const;

 private:
  bool in_scope(const std::string& real_path) const;

  mutable std::mutex mutex_;
  std::vector<std::string> allowed_;
};

}  // namespace pravik::shell

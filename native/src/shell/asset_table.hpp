#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace pravik::shell {

// One file of the page, stored as one complete brotli stream.
struct EmbeddedAsset {
  std::string_view path;    // inside the page folder, with a leading "/"
  std::string_view brotli;  // the compressed bytes
  std::span<const std::string_view> inline_script_hashes;  // "'sha256-…'" of its inline scripts
};

// The page's files compiled into the executable (see pravik_embed_assets in CMake). Immutable.
class AssetTable {
 public:
  // `script_hashes` is the global list: the hash sources of the page's script files.
  AssetTable(std::span<const EmbeddedAsset> files, std::span<const std::string_view> script_hashes,
             std::string_view start_page = "/index.html");
  AssetTable(const AssetTable&) = delete;
  AssetTable& operator=(const AssetTable&) = delete;

  // Exact lookup; null when absent.
  const EmbeddedAsset* find(std::string_view path) const;

  // The entry served for a request path: the exact path, then with ".html", then
  // "/index.html" below it, then the start page. Null only when the start page is missing too.
  const EmbeddedAsset* resolve(std::string_view request_path) const;

  // The global hash sources followed by the file's own.
  std::vector<std::string> hash_sources(const EmbeddedAsset& file) const;

  std::span<const EmbeddedAsset> files() const { return files_; }

 private:
  std::span<const EmbeddedAsset> files_;
  std::span<const std::string_view> script_hashes_;
  std::string start_page_;
  std::map<std::string_view, const EmbeddedAsset*> by_path_;
};

// Decompresses a whole stored file into a new buffer (nothing is cached).
Result<std::string> decompress(const EmbeddedAsset& file);

}  // namespace pravik::shell

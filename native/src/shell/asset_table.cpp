/*
 * Finds the embedded file that answers a page request and unpacks it. The constructor builds a
 * path index over the entries, and resolve tries a series of candidate paths through find. The
 * index and the spans refer to the caller's storage, so that must outlive the table. Decompression
 * works on an entry alone and needs no table.
 */
#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <cstdint>
#include <memory>

namespace pravik::shell {

AssetTable::AssetTable(std::span<const EmbeddedAsset> files,
                       std::span<const std::string_view> script_hashes, std::string_view start_page)
    : files_(files), script_hashes_(script_hashes), start_page_(start_page) {
  if (start_page_.empty() || start_page_.front() != '/') start_page_.insert(0, "/");
  // For a path given twice the first entry stays, as emplace does not overwrite.
  for (const auto& file : files_) by_path_.emplace(file.path, &file);
}

const EmbeddedAsset* AssetTable::find(std::string_view path) const {
  auto it = by_path_.find(path);
  return it == by_path_.end() ? nullptr : it->second;
}

const EmbeddedAsset* AssetTable::resolve(std::string_view request_path) const {
  std::string path(request_path.empty() ? "/" : request_path);
  if (path.front() != '/') path.insert(0, "/");
  if (const auto* exact = find(path)) return exact;
  if (const auto* html = find(path + ".html")) return html;
  // "/docs/" becomes "/docs" and tries "/docs/index.html"; "/" becomes empty and tries
  // "/index.html".
  std::string dir = path;
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  if (const auto* index = find(dir + "/index.html")) return index;
  return find(start_page_);
}

std::vector<std::string> AssetTable::hash_sources(const EmbeddedAsset& file) const {
  std::vector<std::string> sources(script_hashes_.begin(), script_hashes_.end());
  sources.insert(sources.end(), file.inline_script_hashes.begin(), file.inline_script_hashes.end());
  return sources;
}

Result<std::string> decompress(const EmbeddedAsset& file) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return fail("cannot create a brotli decoder");

  std::string out;
  std::size_t available_in = file.brotli.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(file.brotli.data());
  for (;;) {
    const std::size_t used = out.size();
    // Grows by 64 KiB at first, then doubles: 65536, 131072, 262144.
    out.resize(used + (used < 65536 ? 65536 : used));
    std::size_t available_out = out.size() - used;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
    const auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    // Cuts the unwritten tail, so that the size is the bytes produced and the next round appends
    // there.
    out.resize(out.size() - available_out);
    if (status == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0)
        return fail("trailing bytes after the brotli stream of " + std::string(file.path));
      return out;
    }
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // A request for more input ends here too: the whole stream was given at the start, so it is
    // cut short.
    return fail("corrupt brotli stream for " + std::string(file.path));
  }
}

}  // namespace pravik::shell

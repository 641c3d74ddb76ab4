// The page's image descriptor: read as dd_get_asset reads the object under "asset", then mapped
// to the image's file in the cache and to its download address.
//
// Input: the descriptor as a JSON text.
//
// Properties: the file is always inside the cache directory, in its kind's area, one folder
// below it, under a name that is one path component (not empty, ".", "..", no slash, backslash or
// NUL); only the kinds whose file lies in the versioned area count as versioned; the address
// starts with its service's prefix (the version's for versioned kinds), holds only unreserved
// characters, slashes and percent escapes, and none of its pieces is "." or "..", so no text
// leaves its folder on the server or adds a query, a fragment or a line to the request.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/dragon/asset_request.hpp"
#include "commands/dragon/cache_store.hpp"
#include "commands/dragon/static_data.hpp"
#include "json/strict.hpp"
#include "support/check.hpp"

namespace {

namespace fs = std::filesystem;
namespace json = pravik::json;
namespace dragon = pravik::dragon;
using pravik::fuzz::check;

constexpr std::string_view version = "14.1.1";

const fs::path& root() {
  static const fs::path r = dragon::cache_root("/home/player/.local/share/pravik");
  return r;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void check_file(const dragon::AssetRequest& request, const fs::path& file) {
  const auto where = [&] { return file.string(); };
  // Lexically: the folders along the way are the fixed ones above, so no link can redirect it.
  const fs::path relative = file.lexically_relative(root());
  check(!relative.empty() && *relative.begin() != "..", "the image's file is inside the cache",
        where);
  for (const auto& part : relative) {
    check(part != "." && part != ".." && !part.empty(), "the file's path has no . or .. pieces",
          where);
  }
  const fs::path area = file.parent_path().parent_path();
  const bool versioned = area == dragon::versioned_dir(root());
  check(versioned || area == dragon::static_dir(root()) || area == dragon::cdragon_dir(root()),
        "the image's file is one folder below an area of the cache", where);
  check(dragon::is_versioned(request) == versioned,
        "exactly the files of the versioned area count as versioned", where);

  const std::string name = file.filename().string();
  check(!name.empty() && name != "." && name != "..", "the file name names a file", where);
  check(name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos,
        "the file name is one path component", where);
}

void check_source(const dragon::AssetRequest& request) {
  const dragon::AssetSource source = dragon::remote_source(request, version);
  const std::string& path = source.path;
  const auto where = [&] { return path; };
  std::string_view prefix = dragon::paths::plugins_prefix;
  std::string versioned_prefix;
  if (source.service == dragon::StaticService::ddragon) {
    versioned_prefix = dragon::paths::versioned_image_prefix(version);
    prefix = dragon::is_versioned(request) ? std::string_view(versioned_prefix)
                                           : dragon::paths::static_image_prefix;
  }
  check(path.starts_with(prefix), "the address starts with its service's prefix", where);

  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '%') {
      check(i + 2 < path.size() && is_hex(path[i + 1]) && is_hex(path[i + 2]),
            "a percent in the address starts an escape", where);
      i += 2;
      continue;
    }
    check(c == '/' || unreserved(c), "the address holds only unreserved characters and escapes",
          where);
  }
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view piece = std::string_view(path).substr(start, end - start);
    check(piece != "." && piece != "..", "no piece of the address is . or ..", where);
    start = end + 1;
  }

  const auto url = dragon::remote_url(request, version);
  check(url && url->ends_with(path), "the address is the service's origin followed by the path",
        [&] { return url ? *url : url.error(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  auto request =
      json::parse<dragon::AssetRequest>(pravik::fuzz::as_text(data, size), json::Position::omitted);
  if (!request) return 0;
  check_file(*request, dragon::cache_path(*request, root()));
  check_source(*request);
  return 0;
}

#pragma once
// Game images as local files: dd_get_asset's body answers the absolute path of the image's cache
// file, downloading it first when the file is not there. The file's presence is the only record:
// once there it answers every later request, unopened, until a version change or a clearing of
// the cache deletes it.
//
// Downloads are bounded (download_limits: connect and inactivity time-outs, a deadline that
// grows with the body limit, the body limit itself) and checked by status only: 200 to 299 is
// the image, stored exactly as it came; anything else ("Asset fetch returned 404 Not Found:
// {url}") stores nothing. Requests for one file at the same time share one download and its
// outcome.
//
// No lock is held across a download or a store, so a slow image holds up no other command and
// images are stored side by side. A store is tied to the cache its image belongs to (a ticket, see
// ticketed_store.hpp): a versioned image to the cache of the version it was downloaded for, any
// other to the cache as it is when its store begins. When a version change or a clearing of the
// cache overtakes it, nothing of it stays; once the change is over a versioned image is downloaded
// again for the version then current and any other stored again, at most three times in all
// ("Failed to store asset {url}: the game-data cache kept changing").
#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <string>

#include "commands/dragon/asset_request.hpp"
#include "commands/dragon/download.hpp"
#include "commands/dragon/dragon_state.hpp"
#include "commands/dragon/version.hpp"
#include "common/result.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

// One GET of the URL; the body of a 2xx answer. Errors: "Failed to fetch asset {url}: {why}" (not
// sent or not answered), "Asset fetch returned {status} {reason}: {url}" (the body left unread),
// "Failed to read asset bytes: {why}".
boost::asio::awaitable<Result<std::string>> download_asset(net::HttpClient client, std::string url,
                                                           DownloadLimits limits = download_limits);

// Makes the image's file exist at the path: downloads it for the version and stores it through
// atomic_write ("asset write task: {}" when the pool job ends abnormally, atomic_write's own texts
// otherwise); nothing when the file is there already.
boost::asio::awaitable<Result<void>> fetch_and_cache(DragonStateWrapper& state,
                                                     net::Runtime& runtime, AssetRequest request,
                                                     std::filesystem::path path,
                                                     ResolvedVersion version);

// The path of the image's file as text. The version is resolved first, for every request, cached
// or not. "Invalid UTF-8 in cache path" when the path is not UTF-8 (a download stays stored).
boost::asio::awaitable<Result<std::string>> get_asset(DragonStateWrapper& state,
                                                      net::Runtime& runtime, AssetRequest request);

}  // namespace pravik::dragon

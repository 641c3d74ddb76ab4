/*
 * Checks a feed for a newer version, downloads and verifies its package, and installs it over the
 * executable. Each command runs as a coroutine that shares one state object. A successful check
 * stores an offer under a new rid, a download attaches the verified package to that offer, and an
 * install requires it to be there, so the commands must come in this order. Signature checks and
 * file work go to blocking tasks, and the offers are guarded by a mutex that is not held across a
 * suspension.
 */
#include "shell/plugins/updater.hpp"

#include <boost/json/serialize.hpp>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>

#include "json/strict.hpp"
#include "net/http_client.hpp"
#include "net/runtime.hpp"
#include "shell/plugins/minisign.hpp"
#include "shell/plugins/plugin_args.hpp"
#include "shell/plugins/semver.hpp"
#include "shell/plugins/update_package.hpp"

namespace pravik::shell::plugins {

namespace bj = boost::json;
namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// The feed is a small document; a package is one executable. Both are bounded in time.
const net::Timeouts kFeedTimeouts{.connect = 15s, .request = 60s, .inactivity = 30s};
const net::Timeouts kPackageTimeouts{.connect = 15s, .request = 15min, .inactivity = 30s};
// The feed is a small JSON file; a package stays under the client's default limit.
constexpr std::size_t kFeedBodyLimit = 1 << 20;
// Bounds the unpacked archive, which is held in memory as a whole: 536,870,912 bytes.
constexpr std::size_t kUnpackedLimit = 512 * 1024 * 1024;

// What one check found, kept under its rid so that later commands take the address and signature
// from here and not from the page.
struct Offer {
  std::string version;
  std::string url;
  std::string signature;               // the signature file's text
  std::optional<std::string> package;  // set once downloaded and verified
};

// Missing and null both give an empty string; a value of another type is an error.
Result<std::string> optional_text(const bj::object& o, std::string_view key) {
  const bj::value* v = o.if_contains(key);
  if (!v || v->is_null()) return std::string();
  if (!v->is_string()) return fail("field " + std::string(key) + " is not a string");
  return std::string(v->get_string());
}

struct Release {
  std::string version;
  SemVer parsed;
  bj::value notes;               // text or null
  bj::value date;                // text or null
  std::optional<Offer> package;  // none when the release has nothing for this platform
};

// Validates the feed and keeps the entry for `platform`. A feed without that entry is still a
// valid release, since it matters only if the version turns out to be newer.
Result<Release> read_feed(std::string_view body, const std::string& platform) {
  auto doc = json::parse_strict(body);
  if (!doc) return fail("the feed is not JSON: " + doc.error());
  if (!doc->is_object()) return fail("the feed is not a JSON object");
  const bj::object& feed = doc->get_object();
  Release release;
  const bj::value* version = feed.if_contains("version");
  if (!version || !version->is_string()) return fail("the feed has no version");
  release.version = std::string(version->get_string());
  auto parsed = parse_semver(release.version);
  if (!parsed) return fail("the feed's version " + release.version + " is not a semantic version");
  release.parsed = std::move(*parsed);
  // Both fields go to the page unchanged, so they are only checked to be text or null; a missing
  // one becomes null.
  for (auto [key, out] :
       {std::pair{"notes", &release.notes}, std::pair{"pub_date", &release.date}}) {
    const bj::value* v = feed.if_contains(key);
    if (v && !v->is_null() && !v->is_string()) {
      return fail("the feed's " + std::string(key) + " is not a string");
    }
    *out = v ? *v : bj::value(nullptr);
  }
  const bj::value* platforms = feed.if_contains("platforms");
  if (!platforms || !platforms->is_object()) return fail("the feed has no platforms");
  if (const bj::value* entry = platforms->get_object().if_contains(platform)) {
    if (!entry->is_object()) return fail("the feed's entry for " + platform + " is not an object");
    auto url = optional_text(entry->get_object(), "url");
    auto signature = optional_text(entry->get_object(), "signature");
    // An absent, empty or wrongly typed field is refused here, so an offer always has an address
    // and a signature to check against.
    if (!url || !signature || url->empty() || signature->empty()) {
      return fail("the feed's entry for " + platform + " needs a url and a signature");
    }
    // The feed wraps the text of the signature file in Base64; the offer keeps the decoded text,
    // which is what verification takes.
    auto signature_file = minisign::decode_base64(*signature);
    if (!signature_file) return fail("the feed's signature for " + platform + " is not Base64");
    release.package = Offer{release.version, std::move(*url), std::move(*signature_file), {}};
  }
  return release;
}

std::string answered(const net::HttpResponse& response) {
  return response.url() + " answered " + std::to_string(response.status()) + " " +
         std::string(response.reason());
}

}  // namespace

// Chosen when the program is built, not from the machine it runs on: an i386 build reports
// linux-i686 on a 64-bit kernel too.
std::string UpdaterTarget::default_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
  return "linux-unknown";
#endif
}

// Held through shared pointers by the plug-in and by each running command, so a command in flight
// keeps it alive after the plug-in is gone. `runtime` is only a reference and has to outlive them
// all.
struct UpdaterState {
  UpdaterConfig config;
  UpdaterTarget target;
  net::HttpClient http;
  net::Runtime& runtime;

  std::mutex mutex;  // guards offers and next_rid
  std::map<std::uint64_t, Offer> offers;
  std::uint64_t next_rid = 1;
  std::mutex install_mutex;  // one install at a time

  UpdaterState(UpdaterConfig c, UpdaterTarget t, net::HttpClient h, net::Runtime& r)
      : config(std::move(c)), target(std::move(t)), http(std::move(h)), runtime(r) {}

  // The setting may itself hold an error, which is passed on when a command needs the key instead
  // of stopping the program at start.
  Result<minisign::PublicKey> public_key() const {
    if (!config.public_key) return fail(config.public_key.error());
    auto key = minisign::parse_public_key(*config.public_key);
    if (!key) return fail("setting UPDATE_PUBLIC_KEY is malformed: " + key.error());
    return key;
  }

  // Returns a copy, package included, so the caller can suspend and work on it without holding the
  // mutex.
  Result<Offer> offer(std::uint64_t rid) {
    std::lock_guard lock(mutex);
    auto it = offers.find(rid);
    if (it == offers.end()) return fail("no update with rid " + std::to_string(rid));
    return it->second;
  }
};

namespace {

using StatePtr = std::shared_ptr<UpdaterState>;

// Answers null when there is nothing newer, otherwise the release with a rid for its offer.
asio::awaitable<CommandResult> check(StatePtr s) {
  if (!s->config.endpoint) co_return fail(s->config.endpoint.error());
  // The key is not used yet, but without a usable one no download could be verified, so the check
  // fails before any request is made.
  if (auto key = s->public_key(); !key) co_return std::move(key).take_error();
  const auto current = parse_semver(s->target.current_version);
  if (!current)
    co_return fail("update check failed: the running version is not a semantic version");

  net::HttpRequest request = net::HttpRequest::get(*s->config.endpoint);
  request.headers.emplace_back("Accept", "application/json");
  request.timeouts = kFeedTimeouts;
  request.body_limit = kFeedBodyLimit;
  auto response = co_await s->http.request(std::move(request));
  if (!response) co_return fail("update check failed: " + response.error());
  if (response->status() == 204) co_return bj::value(nullptr);  // the feed's "nothing new"
  if (response->status() != 200) co_return fail("update check failed: " + answered(*response));
  auto release = read_feed(response->raw_body(), s->target.platform);
  if (!release) co_return fail("update check failed: " + release.error());
  // An equal or older version is no update: with 1.2.0 running, a feed at 1.2.0 or 1.1.9 answers
  // null. This comes before the package test, so a missing package is an error only for a newer
  // release.
  if (compare(release->parsed, *current) <= 0) co_return bj::value(nullptr);
  if (!release->package) {
    co_return fail("update check failed: version " + release->version + " has no package for " +
                   s->target.platform);
  }

  std::uint64_t rid;
  {
    std::lock_guard lock(s->mutex);
    // Each check that finds an update gets a new rid, and offers from earlier checks stay usable.
    rid = s->next_rid++;
    s->offers.emplace(rid, std::move(*release->package));
  }
  co_return bj::object{{"rid", rid},
                       {"version", release->version},
                       {"currentVersion", s->target.current_version},
                       {"body", release->notes},
                       {"date", release->date}};
}

// Fetches the package into memory and attaches it to the offer only after its signature has
// passed. A failure at any step leaves the offer as it was, so the download can be tried again.
asio::awaitable<CommandResult> download(StatePtr s, std::uint64_t rid) {
  auto offer = s->offer(rid);
  if (!offer) co_return std::move(offer).take_error();
  auto key = s->public_key();
  if (!key) co_return std::move(key).take_error();

  net::HttpRequest request = net::HttpRequest::get(offer->url);
  request.timeouts = kPackageTimeouts;
  auto response = co_await s->http.request(std::move(request));
  if (!response) co_return fail("update download failed: " + response.error());
  if (!response->ok()) co_return fail("update download failed: " + answered(*response));

  std::string package = response->raw_body();
  // Runs as a blocking task so that hashing a large package does not hold up other coroutines.
  // Capturing by reference works because this coroutine's frame waits for the result.
  auto verified = co_await s->runtime.run_blocking(
      [&] { return minisign::verify(*key, offer->signature, package); });
  if (!verified) co_return fail("update signature check failed: " + verified.error());
  {
    std::lock_guard lock(s->mutex);
    // Offers are not removed, so the rid looked up above still exists; a repeated download
    // replaces the package.
    s->offers[rid].package = std::move(package);
  }
  co_return bj::value(nullptr);
}

// Unpacks and replaces the file from the verified package in memory, so nothing is fetched again.
// The offer remains afterwards.
asio::awaitable<CommandResult> install(StatePtr s, std::uint64_t rid) {
  auto offer = s->offer(rid);
  if (!offer) co_return std::move(offer).take_error();
  if (!offer->package)
    co_return fail("update install failed: version " + offer->version + " has not been downloaded");
  if (!s->target.executable)
    co_return fail("update install failed: " + s->target.executable.error());

  auto installed = co_await s->runtime.run_blocking([&]() -> Result<void> {
    // Taken inside the blocking task, so a second install waits there and not on a coroutine
    // thread, and the mutex is locked and released by the same thread.
    std::lock_guard lock(s->install_mutex);
    auto program = extract_executable(*offer->package, s->target.executable_name, kUnpackedLimit);
    if (!program) return std::move(program).take_error();
    return replace_executable(*s->target.executable, *program);
  });
  if (!installed) co_return fail("update install failed: " + installed.error());
  co_return bj::value(nullptr);
}

asio::awaitable<CommandResult> run_command(StatePtr s, std::string command, bj::object raw) {
  const PluginArgs args("plugin:updater|" + command, raw);
  if (command == "check") co_return co_await check(s);
  // Names are checked before the rid, so an unknown command is reported as such and not as a
  // missing rid.
  if (command != "download" && command != "install" && command != "download_and_install") {
    co_return fail("unknown command: " + args.command());
  }
  auto rid = args.rid();
  if (!rid) co_return std::move(rid).take_error();
  if (command == "download") co_return co_await download(s, *rid);
  if (command == "install") co_return co_await install(s, *rid);
  auto downloaded = co_await download(s, *rid);
  // A failed download answers its own error and nothing is installed.
  if (!downloaded) co_return downloaded;
  co_return co_await install(s, *rid);
}

// Parameters are taken by value because the coroutine may run after handle() has returned, when
// references to its arguments would dangle.
asio::awaitable<void> answer(StatePtr s, std::string command, bj::object args,
                             Responder responder) {
  responder.answer(co_await run_command(std::move(s), std::move(command), std::move(args)));
}

}  // namespace

UpdaterPlugin::UpdaterPlugin(UpdaterConfig config, UpdaterTarget target,
                             const net::HttpClient& http, net::Runtime& runtime)
    : state_(std::make_shared<UpdaterState>(std::move(config), std::move(target), http, runtime)) {}

UpdaterPlugin::~UpdaterPlugin() = default;

void UpdaterPlugin::handle(const std::string& command, bj::object args, Responder responder) {
  state_->runtime.spawn(answer(state_, command, std::move(args), std::move(responder)));
}

}  // namespace pravik::shell::plugins

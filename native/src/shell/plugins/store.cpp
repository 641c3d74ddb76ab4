/*
 * Keeps JSON objects in memory, answers key-value commands on them and writes them back to one
 * file per store. A command is posted to the worker thread, where it is parsed and its store found
 * by rid; since the maps are touched on that thread alone, they need no lock. A store has to be
 * loaded before its rid can be used. A change marks the store dirty and, when autosave is on,
 * restarts a timer whose task saves it. Saving replaces the file atomically, and a flush saves
 * what is still pending.
 */
#include "shell/plugins/store.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include <cstdio>
#include <map>
#include <optional>

#include "common/local_file.hpp"
#include "common/utf8.hpp"
#include "json/strict.hpp"
#include "shell/plugins/atomic_file.hpp"
#include "shell/plugins/plugin_args.hpp"
#include "shell/plugins/worker.hpp"

namespace pravik::shell::plugins {

namespace bj = boost::json;
namespace fs = std::filesystem;

namespace {

// One loaded store. `dirty` means that `data` has changes the file lacks, and it is cleared by a
// successful save or reload, not by a failed one.
struct Store {
  std::uint64_t rid = 0;
  std::string name;
  fs::path file;
  bj::object data;
  // Without a value, changes reach the file through an explicit save command alone.
  std::optional<std::chrono::milliseconds> autosave;
  bool dirty = false;
  // Set while an autosave is scheduled, so that a later change, save or reload can cancel it.
  std::optional<Worker::TimerId> timer;
};

std::string not_an_object(std::string_view name) {
  return "store " + std::string(name) + " is not a JSON object";
}

std::string reserved_text(std::string_view name) {
  return "store path " + std::string(name) + " is reserved";
}

// Whether the file at `path` is one of the reserved files, by identity: on a case-insensitive
// directory (or through a link) another name reaches the same file.
bool is_reserved_file(const struct stat& file, const std::vector<fs::path>& reserved) {
  for (const auto& other : reserved) {
    struct stat info {};
    // A reserved file that does not exist yet has no identity and matches nothing, which is why
    // saving checks again after its write.
    if (::stat(other.c_str(), &info) == 0 && local_file::same_file(file, info)) return true;
  }
  return false;
}

bool is_reserved_file(const fs::path& path, const std::vector<fs::path>& reserved) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && is_reserved_file(info, reserved);
}

// The file's object; an empty one when there is no file yet.
Result<bj::object> read_store_file(const fs::path& file, std::string_view name,
                                   const std::vector<fs::path>& reserved) {
  auto opened = local_file::open_regular(file);
  if (!opened) return fail("store " + std::string(name) + " " + opened.error());
  if (!*opened) return bj::object{};
  // Checked on the opened file rather than on the path, so the file judged is the very one that is
  // read, even if the name is pointed elsewhere meanwhile.
  if (is_reserved_file((*opened)->status(), reserved)) return fail(reserved_text(name));
  auto text = (*opened)->read_all(kMaxStoreBytes);
  if (!text) return fail("store " + std::string(name) + " " + text.error());
  auto doc = json::parse_strict(*text);
  if (!doc || !doc->is_object()) return fail(not_an_object(name));
  return std::move(doc->get_object());
}

// Missing, null and true give the default delay, false gives no autosave, and a number is a delay
// in milliseconds with its fraction cut off: 250.9 becomes 250. Zero is allowed and makes the
// write due at once. The range test is negated so that a NaN would fail it too.
Result<std::optional<std::chrono::milliseconds>> autosave_arg(const PluginArgs& args) {
  const bj::value* v = args.find("autoSave");
  if (!v || v->is_null()) return std::optional(kDefaultAutosave);
  if (v->is_bool()) {
    return v->get_bool() ? std::optional(kDefaultAutosave) : std::nullopt;
  }
  const std::optional<double> ms = v->is_int64()    ? std::optional<double>(v->get_int64())
                                   : v->is_uint64() ? std::optional<double>(v->get_uint64())
                                   : v->is_double() ? std::optional<double>(v->get_double())
                                                    : std::nullopt;
  // A day at most: no debounce is meant to outlive a session.
  if (!ms || !(*ms >= 0 && *ms <= 86'400'000)) {
    return args.invalid("autoSave", "expected a boolean or a number of milliseconds");
  }
  return std::optional(std::chrono::milliseconds(static_cast<std::int64_t>(*ms)));
}

}  // namespace

// Lets a name through only if joining it to the directory stays inside it. Two dots in a row are
// refused anywhere, so "a..b" fails although it is harmless as a file name. The 255 limit counts
// bytes, not characters.
Result<void> check_store_name(std::string_view name, const std::vector<std::string>& reserved) {
  bool bare = !name.empty() && name.size() <= 255 && name.find("..") == std::string_view::npos &&
              name != "." && utf8::is_valid(name);
  for (char c : name) {
    // Where char is signed, bytes of multi-byte UTF-8 characters are negative and would pass for
    // control characters below 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) bare = false;
  }
  if (!bare) return fail("invalid store path: expected a bare file name");
  for (const auto& r : reserved) {
    if (name == r) return fail(reserved_text(r));
  }
  return {};
}

// The state behind the service. `stores` and `names` are filled together at load and nothing is
// removed from them, so a rid in `names` always leads to a store.
struct StoreService::Impl {
  Impl(Directory d, std::vector<std::string> r) : directory(std::move(d)), reserved(std::move(r)) {}

  // Everything below `worker` is touched only by the worker's tasks.
  Directory directory;
  std::vector<std::string> reserved;
  std::optional<fs::path> resolved;
  std::vector<fs::path> reserved_files;              // the reserved names in `resolved`
  std::map<std::string, Store, std::less<>> stores;  // by name
  std::map<std::uint64_t, std::string> names;        // by rid
  std::uint64_t next_rid = 1;
  Worker worker;  // last: joined first, while the state its tasks use still exists

  CommandResult run(const std::string& command, const bj::object& args);
  CommandResult load(const PluginArgs& args);
  Result<Store*> by_rid(const PluginArgs& args);
  void changed(Store& store);
  Result<void> save(Store& store);
  void autosave(const std::string& name);
  void flush_pending();
};

// Runs one command on the worker thread. load and get_store take a name; the others need a rid,
// which is resolved before the command is recognised, so an unknown command with a bad rid reports
// the rid.
CommandResult StoreService::Impl::run(const std::string& command, const bj::object& raw) {
  const PluginArgs args("plugin:store|" + command, raw);
  if (command == "load") return load(args);
  if (command == "get_store") {
    auto name = args.string("path");
    if (!name) return std::move(name).take_error();
    if (auto ok = check_store_name(*name, reserved); !ok) return std::move(ok).take_error();
    auto it = stores.find(*name);
    // Looks among the loaded stores only: a file that exists but was not loaded answers null.
    return it == stores.end() ? bj::value(nullptr) : bj::value(it->second.rid);
  }

  auto found = by_rid(args);
  if (!found) return std::move(found).take_error();
  Store& store = **found;
  if (command == "set") {
    auto key = args.string("key");
    if (!key) return std::move(key).take_error();
    auto value = args.value("value");
    if (!value) return std::move(value).take_error();
    store.data[*key] = std::move(*value);
    changed(store);
    return bj::value(nullptr);
  }
  if (command == "get" || command == "has" || command == "delete") {
    auto key = args.string("key");
    if (!key) return std::move(key).take_error();
    const bj::value* v = store.data.if_contains(*key);
    // Answers a pair of value and presence, so that a stored null, [null, true], differs from a
    // missing key, [null, false].
    if (command == "get") return bj::value(bj::array{v ? *v : bj::value(nullptr), v != nullptr});
    if (command == "has") return bj::value(v != nullptr);
    if (!v) return bj::value(false);
    // `v` points into the object and must not be used after this.
    store.data.erase(*key);
    changed(store);
    return bj::value(true);
  }
  if (command == "clear" || command == "reset") {
    // No defaults are ever given at load, so reset has nothing to go back to but an empty store.
    if (!store.data.empty()) {
      store.data.clear();
      changed(store);
    }
    return bj::value(nullptr);
  }
  if (command == "keys" || command == "values" || command == "entries") {
    bj::array out;
    out.reserve(store.data.size());
    for (const auto& [key, value] : store.data) {
      if (command == "keys") {
        out.emplace_back(key);
      } else if (command == "values") {
        out.push_back(value);
      } else {
        out.push_back(bj::array{bj::string(key), value});
      }
    }
    return bj::value(std::move(out));
  }
  if (command == "length") return bj::value(store.data.size());
  if (command == "reload") {
    // Read into a local first: if the file cannot be read or parsed, the data in memory, its dirty
    // mark and its pending autosave all stay as they were. A missing file counts as success and
    // leaves the store empty.
    auto data = read_store_file(store.file, store.name, reserved_files);
    if (!data) return std::move(data).take_error();
    store.data = std::move(*data);
    store.dirty = false;
    // The scheduled write was for the changes just dropped.
    if (store.timer) worker.cancel(*std::exchange(store.timer, std::nullopt));
    return bj::value(nullptr);
  }
  if (command == "save") {
    if (auto saved = save(store); !saved) return std::move(saved).take_error();
    return bj::value(nullptr);
  }
  return fail("unknown command: " + args.command());
}

// Opens a store or returns the rid of one already open. The store enters the maps only after its
// file was read, so a failed load leaves no half-made entry and can be repeated.
CommandResult StoreService::Impl::load(const PluginArgs& args) {
  auto name = args.string("path");
  if (!name) return std::move(name).take_error();
  if (auto ok = check_store_name(*name, reserved); !ok) return std::move(ok).take_error();
  auto autosave = autosave_arg(args);
  if (!autosave) return std::move(autosave).take_error();
  // A second load shares the store and its data; the autosave setting of the first load stays in
  // force, though the new one must still be valid.
  if (auto it = stores.find(*name); it != stores.end()) return bj::value(it->second.rid);

  if (!resolved) {
    // A failure leaves `resolved` empty, so the next load asks again; a success is kept for the
    // life of the service.
    auto dir = directory();
    if (!dir) return fail("store " + *name + " cannot be opened: " + dir.error());
    resolved = std::move(*dir);
    for (const auto& r : reserved) reserved_files.push_back(*resolved / r);
  }
  // What saves killed midway left of this file (a save under way elsewhere keeps its temporary
  // too young to count).
  (void)local_file::remove_stale_temporaries(
      *resolved, false, [&](std::string_view file) { return is_temporary_of(file, *name); });
  Store store{.name = *name, .file = *resolved / *name, .autosave = *autosave};
  auto data = read_store_file(store.file, store.name, reserved_files);
  if (!data) return std::move(data).take_error();
  store.data = std::move(*data);
  store.rid = next_rid++;
  names.emplace(store.rid, store.name);
  const std::uint64_t rid = store.rid;
  stores.emplace(*name, std::move(store));
  return bj::value(rid);
}

// The pointer leads into a std::map, whose elements do not move when others are inserted.
Result<Store*> StoreService::Impl::by_rid(const PluginArgs& args) {
  auto rid = args.rid();
  if (!rid) return std::move(rid).take_error();
  auto name = names.find(*rid);
  if (name == names.end()) return fail("no store with rid " + std::to_string(*rid));
  return &stores.find(name->second)->second;
}

// Records a change and restarts the delay. With 100 ms, changes at 0, 60 and 120 ms lead to a
// single write due at 220 ms.
void StoreService::Impl::changed(Store& store) {
  store.dirty = true;
  if (!store.autosave) return;
  // Debounced: each change moves the write to `autosave` after the latest one.
  if (store.timer) worker.cancel(*store.timer);
  // The task carries the name and looks the store up when it runs, instead of holding a reference
  // to it.
  store.timer = worker.post_at(Worker::Clock::now() + *store.autosave,
                               [this, name = store.name] { autosave(name); });
}

// Writes the store whether dirty or not. The pending timer is cancelled first, as this write
// covers its changes. On failure the store stays dirty but no new timer is set, so the next
// attempt comes with another change, a save command or a flush.
Result<void> StoreService::Impl::save(Store& store) {
  if (store.timer) worker.cancel(*std::exchange(store.timer, std::nullopt));
  const std::string text = bj::serialize(store.data);
  // Every file the store writes must load again.
  if (text.size() > kMaxStoreBytes) {
    return fail("store " + store.name + " cannot be saved: larger than " +
                std::to_string(kMaxStoreBytes) + " bytes");
  }
  // The name may reach a reserved file that appeared since the load: replacing it is refused.
  if (is_reserved_file(store.file, reserved_files)) return fail(reserved_text(store.name));
  auto written = write_file_atomically(store.file, text, 0600);
  if (!written) return fail("store " + store.name + " cannot be saved: " + written.error());
  if (is_reserved_file(store.file, reserved_files)) {
    // No reserved file existed, and this write made one under another spelling: take it back.
    ::unlink(store.file.c_str());
    return fail(reserved_text(store.name));
  }
  store.dirty = false;
  return {};
}

void StoreService::Impl::autosave(const std::string& name) {
  auto it = stores.find(name);
  if (it == stores.end()) return;
  // This timer has just fired, so its id is dropped before save() could try to cancel it.
  it->second.timer.reset();
  if (!it->second.dirty) return;
  // Nobody waits for an autosave; the change stays pending for the next save or flush.
  if (auto saved = save(it->second); !saved)
    std::fprintf(stderr, "[store] %s\n", saved.error().c_str());
}

void StoreService::Impl::flush_pending() {
  for (auto& [name, store] : stores) {
    // Unsaved changes of a store with autosave off are passed over: the page chose to save those
    // itself. One failed store does not stop the others.
    if (store.dirty && store.autosave) {
      if (auto saved = save(store); !saved) {
        std::fprintf(stderr, "[store] %s\n", saved.error().c_str());
      }
    }
  }
}

StoreService::StoreService(Directory directory, std::vector<std::string> reserved)
    : impl_(std::make_unique<Impl>(std::move(directory), std::move(reserved))) {}

StoreService::~StoreService() {
  flush();
}

void StoreService::handle(const std::string& command, bj::object args, Responder responder) {
  // Shared so that the task stays copyable, as the worker's queue wants.
  auto reply = std::make_shared<Responder>(std::move(responder));
  // The task holds a plain pointer to the state, which stays valid because the worker is joined
  // before the rest of the state is destroyed.
  impl_->worker.post([impl = impl_.get(), command, args = std::move(args), reply] {
    reply->answer(impl->run(command, args));
  });
}

void StoreService::flush() {
  // Posted rather than called here, since the stores may be touched only on the worker thread;
  // drain() then makes the caller wait.
  impl_->worker.post([impl = impl_.get()] { impl->flush_pending(); });
  impl_->worker.drain();
}

}  // namespace pravik::shell::plugins

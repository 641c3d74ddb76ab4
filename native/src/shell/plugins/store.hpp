#pragma once
// The key-value store plug-in ("plugin:store|…"): JSON objects kept in files of one directory,
// each named by a bare file name and identified by a resource id once loaded.
#include <boost/json/object.hpp>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/responder.hpp"
#include "shell/result.hpp"

namespace pravik::shell::plugins {

// Passes for a bare file name that is not reserved; the refusal text otherwise.
Result<void> check_store_name(std::string_view name, const std::vector<std::string>& reserved);

// The most a store file holds: a bigger file is refused at load, and a save that would write
// more is refused, so that whatever the store writes loads again.
inline constexpr std::size_t kMaxStoreBytes = 16 * 1024 * 1024;

// Autosave debounce when the page asks for it with `true` or says nothing.
inline constexpr std::chrono::milliseconds kDefaultAutosave{100};

class StoreService {
 public:
  using Directory = std::function<Result<std::filesystem::path>()>;

  // `directory` is asked once, at the first load that needs it. `reserved` names files of the
  // directory that are not the page's (the program's own settings file); another name that
  // reaches one of them (another spelling on a case-insensitive directory, a link) is refused too.
  StoreService(Directory directory, std::vector<std::string> reserved);
  // Flushes, then stops the store thread.
  ~StoreService();
  StoreService(const StoreService&) = delete;
  StoreService& operator=(const StoreService&) = delete;

  // Handles "plugin:store|<command>"; file work and the answer happen on the store's own thread.
  void handle(const std::string& command, boost::json::object args, Responder responder);

  // Writes every change still waiting for its autosave, and returns once it is on disk.
  void flush();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pravik::shell::plugins

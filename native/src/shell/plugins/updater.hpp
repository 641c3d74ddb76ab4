#pragma once
// The self-updater plug-in ("plugin:updater|…"): asks the update feed for a newer release, fetches
// this platform's package, verifies its minisign signature and replaces the executable with the
// one it carries.
#include <boost/json/object.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "shell/responder.hpp"
#include "shell/result.hpp"

namespace pravik::net {
class HttpClient;
class Runtime;
}  // namespace pravik::net

namespace pravik::shell::plugins {

// The configuration's updater section. A setting that is missing or malformed holds its error,
// which every command then answers.
struct UpdaterConfig {
  Result<std::string> endpoint;    // the feed URL: UPDATE_HOST followed by "/latest.json"
  Result<std::string> public_key;  // UPDATE_PUBLIC_KEY: Base64 of a minisign public-key file
};

struct UpdaterTarget {
  std::string current_version;                // what the running program is, e.g. "0.3.0"
  Result<std::filesystem::path> executable;   // the file an install replaces
  std::string executable_name;                // its name inside the package, e.g. "pravik"
  std::string platform = default_platform();  // the feed's key for this platform's package

  static std::string default_platform();  // "linux-x86_64", "linux-aarch64", ...
};

struct UpdaterState;

class UpdaterPlugin {
 public:
  // `runtime` must outlive the plug-in; requests go through `http`, a shared client.
  UpdaterPlugin(UpdaterConfig config, UpdaterTarget target, const net::HttpClient& http,
                net::Runtime& runtime);
  ~UpdaterPlugin();
  UpdaterPlugin(const UpdaterPlugin&) = delete;
  UpdaterPlugin& operator=(const UpdaterPlugin&) = delete;

  // Handles "plugin:updater|<command>" as a task of the run time; answers from there.
  void handle(const std::string& command, boost::json::object args, Responder responder);

 private:
  std::shared_ptr<UpdaterState> state_;
};

}  // namespace pravik::shell::plugins

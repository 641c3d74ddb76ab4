#pragma once
// The process plug-in ("plugin:process|…"): restart only.
#include <boost/json/object.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/responder.hpp"
#include "shell/result.hpp"

namespace pravik::shell::plugins {

// The running executable's path, resolved now. Taken at start, before an update can replace the
// file: afterwards /proc/self/exe names the old, deleted one.
Result<std::filesystem::path> current_executable();

// This process's arguments, argv[0] included, as it was started.
Result<std::vector<std::string>> current_arguments();

class ProcessPlugin {
 public:
  struct Hooks {
    std::function<void()> before_restart;  // flushes what must reach the disk first
    std::function<void()> quit;            // ends this process's event loop
  };

  ProcessPlugin(Result<std::filesystem::path> executable, Hooks hooks);
  ProcessPlugin(const ProcessPlugin&) = delete;
  ProcessPlugin& operator=(const ProcessPlugin&) = delete;

  // restart: runs the hook, starts the executable again with the same arguments and environment,
  // then quits. A restart that starts is never answered: the process ends first.
  void handle(const std::string& command, const boost::json::object& args, Responder responder);

 private:
  Result<std::filesystem::path> executable_;
  Hooks hooks_;
  std::vector<Responder> restarting_;
};

}  // namespace pravik::shell::plugins

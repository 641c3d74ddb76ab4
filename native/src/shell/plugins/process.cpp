/*
 * Restarts the program by starting its executable again with the arguments read back from /proc,
 * then asking the event loop to end. The executable's path is looked up beforehand and handed to
 * the constructor, and a failed lookup is reported only when a restart is asked for.
 */
#include "shell/plugins/process.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "shell/plugins/spawn.hpp"

namespace pravik::shell::plugins {

Result<std::filesystem::path> current_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("cannot find the running executable: " + ec.message());
  return path;
}

Result<std::vector<std::string>> current_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return fail("cannot read this process's arguments");
  std::ostringstream text;
  // Files in /proc report a size of zero, so the content is read to its end instead of being sized
  // first.
  text << in.rdbuf();
  std::vector<std::string> args;
  std::string all = text.str();
  for (std::size_t start = 0; start < all.size();) {
    const auto end = all.find('\0', start);
    // Each argument ends in a NUL: "app\0--x\0" gives "app" and "--x", and an empty argument is
    // kept as an empty string. If the last NUL is absent, substr clamps the length to what is
    // left.
    args.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (args.empty()) return fail("cannot read this process's arguments");
  return args;
}

ProcessPlugin::ProcessPlugin(Result<std::filesystem::path> executable, Hooks hooks)
    : executable_(std::move(executable)), hooks_(std::move(hooks)) {}

void ProcessPlugin::handle(const std::string& command, const boost::json::object&,
                           Responder responder) {
  if (command != "restart") return responder.reject("unknown command: plugin:process|" + command);
  if (!executable_) return responder.reject("restart failed: " + executable_.error());
  auto args = current_arguments();
  if (!args) return responder.reject("restart failed: " + args.error());
  // Runs once the path and arguments are known, so a restart that cannot begin skips it, and
  // before the spawn, so that the new process finds the flushed state.
  if (hooks_.before_restart) hooks_.before_restart();
  auto started = spawn_program(executable_->string(), *args, false);
  // The hook has already run by now, but quit has not, so this process carries on after a failed
  // start.
  if (!started) return responder.reject("restart failed: " + started.error());
  // Keeps the responder beyond this call, unanswered, while the event loop winds down.
  restarting_.push_back(std::move(responder));
  if (hooks_.quit) hooks_.quit();
}

}  // namespace pravik::shell::plugins

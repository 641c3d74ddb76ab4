/*
 * Checks a target sent by the page and hands it to an external launcher program. handle turns
 * either command into one target string, a URL that the scope allows or the folder holding an
 * item, and both then share the same launch step. A check that fails rejects the call and returns
 * before anything is started.
 */
#include "shell/plugins/opener.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shell/plugins/plugin_args.hpp"
#include "shell/plugins/spawn.hpp"

namespace pravik::shell::plugins {
namespace {

bool has_control_characters(std::string_view text) {
  for (char c : text) {
    // char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and count
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

std::string default_launcher() {
  const char* override = std::getenv("PRAVIK_OPENER");
  // A variable that is set but empty counts as unset. It is read when the plug-in is constructed,
  // so later changes to the environment have no effect.
  return override && override[0] ? override : "xdg-open";
}

}  // namespace

OpenerPlugin::OpenerPlugin(Permissions scope, std::string launcher)
    : scope_(std::move(scope)),
      launcher_(launcher.empty() ? default_launcher() : std::move(launcher)) {}

void OpenerPlugin::handle(const std::string& command, const boost::json::object& raw,
                          Responder responder) {
  const PluginArgs args("plugin:opener|" + command, raw);
  std::string target;
  if (command == "open_url") {
    auto url = args.string("url");
    if (!url) return responder.reject(std::move(url).error());
    // Comes before the scope check because a "*" in a pattern matches control characters too.
    if (has_control_characters(*url)) return responder.reject("malformed url");
    if (auto allowed = scope_.check_url(*url); !allowed) return responder.reject(allowed.error());
    target = std::move(*url);
  } else if (command == "reveal_item_in_dir") {
    auto path = args.string("path");
    if (!path) return responder.reject(std::move(path).error());
    const std::filesystem::path item(*path);
    // A relative path would depend on the process's working directory. The control character test
    // also rules out an embedded NUL, which would cut the path short in the stat call below.
    if (!item.is_absolute() || has_control_characters(*path)) {
      return responder.reject("reveal needs an absolute path");
    }
    struct stat info {};
    // stat follows symbolic links, so a link whose target is gone is refused like a missing item.
    if (::stat(item.c_str(), &info) != 0) {
      return responder.reject("cannot reveal " + *path + ": " + std::strerror(errno));
    }
    // The folder that holds the item; the file manager opens there.
    target = item.parent_path().string();
  } else {
    return responder.reject("unknown command: " + args.command());
  }
  // The target travels as one element of the argument list, so spaces in it need no quoting.
  auto started = spawn_program(launcher_, {launcher_, target}, true);
  if (!started) return responder.reject(std::move(started).error());
  responder.resolve(nullptr);
}

}  // namespace pravik::shell::plugins

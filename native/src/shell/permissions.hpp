#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace pravik::shell {

// Which shell and plug-in commands ("plugin:<plugin>|<command>") the page may call. The program's
// own commands are not part of it.
struct PermissionGrant {
  std::string window_pattern;          // label of the windows it applies to; "*" matches any run
  std::vector<std::string> commands;   // exact names
  std::vector<std::string> url_scope;  // the opener's URL patterns
};

// Who sent a call.
struct Caller {
  std::string_view window_label;
  bool own_origin = false;  // the frame shows the application's own page
};

// Glob match where "*" stands for any run of characters (none included); nothing else is special.
bool glob_match(std::string_view pattern, std::string_view text);

class Permissions {
 public:
  Permissions() = default;  // grants nothing
  explicit Permissions(PermissionGrant grant) : grant_(std::move(grant)) {}

  // Passes when the caller is a window the grant names, on the own origin, and the command is
  // granted; otherwise "command <name> not allowed".
  Result<void> check_command(const Caller& caller, std::string_view command) const;

  // Passes when the URL matches a pattern of the scope (its scheme compared without case);
  // otherwise "url not allowed by the opener scope: <scheme>".
  Result<void> check_url(std::string_view url) const;

  const PermissionGrant& grant() const { return grant_; }

 private:
  PermissionGrant grant_;
};

}  // namespace pravik::shell

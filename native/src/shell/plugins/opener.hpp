#pragma once
// The opener plug-in ("plugin:opener|…"): URLs of the allowed schemes and folders go to the
// desktop's default handler, started without a shell.
#include <boost/json/object.hpp>
#include <string>

#include "shell/permissions.hpp"
#include "shell/responder.hpp"

namespace pravik::shell::plugins {

class OpenerPlugin {
 public:
  // The program that opens what it is given as its one argument: `launcher`, else the
  // environment's PRAVIK_OPENER (tests point it at a recorder), else "xdg-open".
  explicit OpenerPlugin(Permissions scope, std::string launcher = {});

  // Answers at once, on the calling thread.
  void handle(const std::string& command, const boost::json::object& args, Responder responder);

 private:
  Permissions scope_;
  std::string launcher_;
};

}  // namespace pravik::shell::plugins

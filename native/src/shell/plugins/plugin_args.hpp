#pragma once
// Reading the named arguments of a plug-in command. The first one that cannot be taken ends the
// call with "invalid args `{key}` for command `{command}`: {reason}", as the program's own
// commands do.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace pravik::shell::plugins {

class PluginArgs {
 public:
  // `command` is the full name, such as "plugin:store|load".
  PluginArgs(std::string command, const boost::json::object& args)
      : command_(std::move(command)), args_(&args) {}

  const std::string& command() const { return command_; }

  Result<std::string> string(std::string_view key) const;
  // A resource id: a positive integer.
  Result<std::uint64_t> rid(std::string_view key = "rid") const;
  // Any JSON value, null included; only a missing key fails.
  Result<boost::json::value> value(std::string_view key) const;
  // Null when absent.
  const boost::json::value* find(std::string_view key) const { return args_->if_contains(key); }

  Error invalid(std::string_view key, std::string_view reason) const;

 private:
  Result<const boost::json::value*> required(std::string_view key) const;

  std::string command_;
  const boost::json::object* args_;
};

}  // namespace pravik::shell::plugins

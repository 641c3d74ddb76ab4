/*
 * Fetches named arguments from a command's JSON object and turns a missing or mistyped one into an
 * error in a single format. The typed getters go through required, which tells an absent key from
 * a present null. The object is held by pointer, so it must outlive the PluginArgs.
 */
#include "shell/plugins/plugin_args.hpp"

namespace pravik::shell::plugins {

Error PluginArgs::invalid(std::string_view key, std::string_view reason) const {
  return fail("invalid args `" + std::string(key) + "` for command `" + command_ +
              "`: " + std::string(reason));
}

Result<const boost::json::value*> PluginArgs::required(std::string_view key) const {
  const boost::json::value* v = args_->if_contains(key);
  if (!v) {
    // The command is named twice in the result, once by invalid and once by this reason.
    return invalid(key, "command " + command_ + " missing required key " + std::string(key));
  }
  return v;
}

Result<std::string> PluginArgs::string(std::string_view key) const {
  auto v = required(key);
  if (!v) return std::move(v).take_error();
  if (!(*v)->is_string()) return invalid(key, "expected a string");
  return std::string((*v)->get_string());
}

Result<std::uint64_t> PluginArgs::rid(std::string_view key) const {
  auto v = required(key);
  if (!v) return std::move(v).take_error();
  const boost::json::value& id = **v;
  // Boost.JSON parses an integer as int64 when it fits and as uint64 only above that, so both
  // kinds are tried. 7 passes; 0, -1 and 7.0 are refused.
  if (id.is_uint64() && id.get_uint64() > 0) return id.get_uint64();
  if (id.is_int64() && id.get_int64() > 0) return static_cast<std::uint64_t>(id.get_int64());
  return invalid(key, "expected a positive integer");
}

Result<boost::json::value> PluginArgs::value(std::string_view key) const {
  auto v = required(key);
  if (!v) return std::move(v).take_error();
  return **v;
}

}  // namespace pravik::shell::plugins

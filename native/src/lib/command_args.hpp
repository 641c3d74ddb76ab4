#pragma once
// Reading a command's named arguments: the first one that cannot be taken ends the call with
// "invalid args `{key}` for command `{command}`: {reason}".
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "json/strict.hpp"

namespace pravik {

class CommandArgs {
 public:
  CommandArgs(std::string_view command, const boost::json::object& args)
      : command_(command), args_(&args) {}

  std::string_view command() const { return command_; }

  template <class T>
  Result<T> req(std::string_view key) const {
    const boost::json::value* v = args_->if_contains(key);
    if (v == nullptr) {
      return invalid(
          key, "command " + std::string(command_) + " missing required key " + std::string(key));
    }
    auto r = json::read<T>(*v);
    if (!r) return invalid(key, r.error());
    return r;
  }

  // Absent or null: no value.
  template <class T>
  Result<std::optional<T>> opt(std::string_view key) const {
    const boost::json::value* v = args_->if_contains(key);
    if (v == nullptr || v->is_null()) return std::optional<T>{};
    auto r = json::read<T>(*v);
    if (!r) return invalid(key, r.error());
    return std::optional<T>(std::move(*r));
  }

 private:
  Error invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
                "`: " + std::string(reason));
  }

  std::string_view command_;
  const boost::json::object* args_;
};

}  // namespace pravik

#include "lib/command_table.hpp"

#include <array>

#include "lib/log.hpp"
#include "lib/telemetry.hpp"

namespace pravik {
namespace {

CommandResult telemetry_set_enabled(const CommandArgs& args, CommandContext&) {
  auto enabled = args.req<bool>("enabled");
  if (!enabled) return std::move(enabled).take_error();
  telemetry::set_enabled(*enabled);
  return boost::json::value(nullptr);
}

CommandResult telemetry_set_install_id(const CommandArgs& args, CommandContext&) {
  auto id = args.req<std::string>("id");
  if (!id) return std::move(id).take_error();
  telemetry::set_install_id(std::move(*id));
  return boost::json::value(nullptr);
}

CommandResult debug_set_channel(const CommandArgs& args, CommandContext&) {
  auto channel = args.req<std::string>("channel");
  if (!channel) return std::move(channel).take_error();
  auto enabled = args.req<bool>("enabled");
  if (!enabled) return std::move(enabled).take_error();
  if (*channel == "lcu") log::lcu_debug() = *enabled;
  return boost::json::value(nullptr);
}

constexpr std::array table = {
    CommandEntry{"telemetry_set_enabled", telemetry_set_enabled},
    CommandEntry{"telemetry_set_install_id", telemetry_set_install_id},
    CommandEntry{"debug_set_channel", debug_set_channel},
};

}  // namespace

std::span<const CommandEntry> command_table() {
  return table;
}

}  // namespace pravik

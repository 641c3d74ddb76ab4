#pragma once
// Calls a plug-in's handler the way the router does and waits for its one answer; small file
// helpers of the plug-in tests.
#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>

#include "shell/responder.hpp"

namespace pravik::test {

// The answer as the page sees it: the JSON value, or {"error": text}.
template <class Handler>
boost::json::value call_plugin(Handler&& handler, const std::string& command,
                               boost::json::object args = {},
                               std::chrono::seconds deadline = std::chrono::seconds(60)) {
  auto answer = std::make_shared<std::promise<shell::CommandResult>>();
  auto got = answer->get_future();
  handler(command, std::move(args),
          shell::Responder([answer](shell::CommandResult r) { answer->set_value(std::move(r)); }));
  if (got.wait_for(deadline) != std::future_status::ready) {
    return boost::json::object{{"error", "no answer within the deadline"}};
  }
  auto result = got.get();
  if (!result) return boost::json::object{{"error", result.error()}};
  return std::move(*result);
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline boost::json::value error_of(std::string text) {
  return boost::json::object{{"error", std::move(text)}};
}

}  // namespace pravik::test

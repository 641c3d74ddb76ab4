#pragma once

#include <boost/json/value.hpp>
#include <functional>
#include <string>

#include "shell/result.hpp"

namespace pravik::shell {

// A command's answer: a JSON value, or the error text the page receives as the rejection.
using CommandResult = Result<boost::json::value>;

// The one answer to one page call. Move-only; may be moved to and answered from any thread.
// Only the first answer counts; one that is dropped unanswered rejects the call, so the page never
// waits forever. The bridge marshals the answer to the main thread itself.
class Responder {
 public:
  using Callback = std::function<void(CommandResult)>;

  static constexpr const char* kDroppedText = "command ended without an answer";

  // Calls `callback` once with the answer; tests and the command layer use a plain callback.
  explicit Responder(Callback callback);
  Responder(Responder&& other) noexcept;
  // Assigning over an unanswered responder rejects its call first.
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(boost::json::value value);
  void reject(std::string message);
  void answer(CommandResult result);

  // True once answered (or moved from).
  bool answered() const noexcept { return !callback_; }

 private:
  Callback callback_;
};

}  // namespace pravik::shell

/*
 * Passes on at most one answer: resolve and reject both end in answer, and an empty callback marks
 * the responder as done.
 */
#include "shell/responder.hpp"

#include <utility>

namespace pravik::shell {

Responder::Responder(Callback callback) : callback_(std::move(callback)) {}

// A moved-from std::function may still hold its target; exchange empties it, so the source's
// destructor does not reject the call.
Responder::Responder(Responder&& other) noexcept : callback_(std::exchange(other.callback_, {})) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (callback_) reject(kDroppedText);
    callback_ = std::exchange(other.callback_, {});
  }
  return *this;
}

Responder::~Responder() {
  if (callback_) reject(kDroppedText);
}

void Responder::resolve(boost::json::value value) {
  answer(CommandResult(std::move(value)));
}

void Responder::reject(std::string message) {
  answer(CommandResult(fail(std::move(message))));
}

void Responder::answer(CommandResult result) {
  if (!callback_) return;
  // Taken out first so that an answer given from inside the callback is ignored.
  auto callback = std::exchange(callback_, {});
  callback(std::move(result));
}

}  // namespace pravik::shell

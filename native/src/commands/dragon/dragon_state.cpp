/*
 * Hands out and checks cache tickets, and copies values out of the shared state, each under one
 * short lock.
 */
#include "commands/dragon/dragon_state.hpp"

namespace pravik {

DragonStateWrapper::DragonStateWrapper(std::filesystem::path cache_dir,
                                       std::optional<std::string> version, net::HttpClient client)
    : inner_{std::move(cache_dir), std::move(version), std::nullopt, std::move(client), 0, 0,
             std::nullopt} {}

CacheTicket DragonStateWrapper::ticket() {
  return with_inner([](const DragonState& s) { return CacheTicket{s.generation}; });
}

bool DragonStateWrapper::admits(CacheTicket ticket) {
  return with_inner([&](const DragonState& s) {
    // Equality alone is not enough: a ticket issued during a change holds an odd number, say 5,
    // and matches until the change ends. A ticket of 4 is refused from 5 onwards.
    return s.generation == ticket.generation && s.generation % 2 == 0;
  });
}

DragonStateParts state_parts(DragonStateWrapper& state) {
  return state.with_inner([](const DragonState& s) {
    return DragonStateParts{s.cache_dir, s.client};
  });
}

}  // namespace pravik

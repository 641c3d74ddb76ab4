#include "commands/dragon/dragon_state.hpp"

namespace pravik {

DragonStateWrapper::DragonStateWrapper(std::filesystem::path cache_dir,
                                       std::optional<std::string> version, net::HttpClient client)
    : inner_{std::move(cache_dir), std::move(version), std::nullopt, std::move(client)} {}

DragonStateParts state_parts(DragonStateWrapper& state) {
  return state.with_inner([](const DragonState& s) {
    return DragonStateParts{s.cache_dir, s.client};
  });
}

}  // namespace pravik

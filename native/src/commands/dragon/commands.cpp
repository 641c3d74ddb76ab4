#include "commands/dragon/commands.hpp"

#include <string_view>
#include <type_traits>
#include <utility>

#include "commands/dragon/queues.hpp"
#include "commands/dragon/version.hpp"
#include "json/strict.hpp"
#include "lib/telemetry.hpp"

namespace pravik::dragon {

namespace {

template <class T>
Result<boost::json::value> answer(std::string_view command, Result<T> result) {
  if (!result) {
    telemetry::report_err(command, result.error());
    return std::move(result).take_error();
  }
  if constexpr (std::is_void_v<T>) {
    return boost::json::value(nullptr);
  } else {
    return json::to_value(*result);
  }
}

}  // namespace

CommandAnswer dd_get_version(DragonStateWrapper& state, net::Runtime& runtime) {
  auto result = co_await resolve_version(state, runtime);
  co_return answer("dd_get_version", std::move(result));
}

CommandAnswer dd_check_update(DragonStateWrapper& state, net::Runtime& runtime) {
  auto result = co_await inner_dd_check_update(state, runtime);
  co_return answer("dd_check_update", std::move(result));
}

CommandAnswer dd_clear_cache(DragonStateWrapper& state, net::Runtime& runtime) {
  auto result = co_await inner_dd_clear_cache(state, runtime);
  co_return answer("dd_clear_cache", std::move(result));
}

CommandAnswer dd_get_queues(DragonStateWrapper& state, net::Runtime& runtime) {
  auto result = co_await load_queues(state, runtime);
  co_return answer("dd_get_queues", std::move(result));
}

}  // namespace pravik::dragon

/*
 * Stores type-erased objects by type: lookups share the lock, while a registration holds it alone.
 */
#include "shell/state_registry.hpp"

#include <boost/core/demangle.hpp>
#include <mutex>

namespace pravik::shell {

Result<void> StateRegistry::insert(std::type_index type, std::shared_ptr<void> object) {
  if (!object) return fail("state of type " + boost::core::demangle(type.name()) + " is null");
  std::unique_lock lock(mutex_);
  if (!objects_.emplace(type, std::move(object)).second) {
    return fail("state of type " + boost::core::demangle(type.name()) + " is already registered");
  }
  return {};
}

std::shared_ptr<void> StateRegistry::find(std::type_index type) const {
  std::shared_lock lock(mutex_);
  auto it = objects_.find(type);
  // The pointer is copied before the lock is released, so the caller holds its own share of the
  // object.
  return it == objects_.end() ? nullptr : it->second;
}

}  // namespace pravik::shell

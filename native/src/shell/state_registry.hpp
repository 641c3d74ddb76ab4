#pragma once

#include <memory>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "shell/result.hpp"

namespace pravik::shell {

// One shared object per type for the life of the process. Registration and lookup are safe from
// any thread; an object is never replaced once registered.
class StateRegistry {
 public:
  StateRegistry() = default;
  StateRegistry(const StateRegistry&) = delete;
  StateRegistry& operator=(const StateRegistry&) = delete;

  // Refuses a second object of the same type.
  template <class T>
  Result<void> manage(std::shared_ptr<T> object) {
    return insert(typeid(T), std::shared_ptr<void>(std::move(object)));
  }

  template <class T, class... Args>
  Result<void> emplace(Args&&... args) {
    return manage(std::make_shared<T>(std::forward<Args>(args)...));
  }

  // The object of type T, or null when none was registered.
  template <class T>
  std::shared_ptr<T> get() const {
    return std::static_pointer_cast<T>(find(typeid(T)));
  }

 private:
  Result<void> insert(std::type_index type, std::shared_ptr<void> object);
  std::shared_ptr<void> find(std::type_index type) const;

  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace pravik::shell

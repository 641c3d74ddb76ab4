#pragma once
// Requests that need the same work done at the same time share one attempt at it: the first one
// to get its turn runs the work, the others wait for that attempt and take its outcome, failure
// included. A request that comes once the attempt is over starts a new one.
#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/result.hpp"
#include "net/async_mutex.hpp"

namespace pravik::dragon {

class SingleFlight {
 public:
  using Work = std::function<boost::asio::awaitable<Result<void>>()>;

  SingleFlight() = default;
  SingleFlight(const SingleFlight&) = delete;
  SingleFlight& operator=(const SingleFlight&) = delete;

  // Runs work for the key unless an attempt for it is under way, whose outcome it then answers.
  // An attempt whose request is aborted ends without an outcome; a waiting request then makes
  // its own attempt.
  boost::asio::awaitable<Result<void>> run(std::string key, Work work);

  // How many requests share the current attempt for the key (0 when none runs); for tests.
  std::size_t sharing(const std::string& key) const;

 private:
  struct Attempt {
    net::AsyncMutex turn;    // held by whoever runs the work
    bool done = false;       // written and read under `turn`
    Result<void> outcome;    // the same
    std::size_t joined = 0;  // under the mutex below
  };

  std::shared_ptr<Attempt> join(const std::string& key);
  void finish(const std::string& key, const std::shared_ptr<Attempt>& attempt);

  mutable std::mutex mutex_;  // for the map only, never across a wait
  std::map<std::string, std::shared_ptr<Attempt>> attempts_;
};

}  // namespace pravik::dragon

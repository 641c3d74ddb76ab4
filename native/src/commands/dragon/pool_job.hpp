#pragma once
// One piece of blocking cache work on the run time's pool, with its failure as a value: a job
// that ends by an exception gives "{label}: {what it threw}".
#include <boost/asio/awaitable.hpp>

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "common/result.hpp"
#include "net/runtime.hpp"

namespace pravik::dragon {

template <class F>
using PoolJobResult = Result<std::invoke_result_t<F&>>;

// fn runs to its end on the pool; the references it holds must outlive the wait, which they do
// when they point into the awaiting coroutine's frame.
template <class F>
boost::asio::awaitable<PoolJobResult<F>> pool_job(net::Runtime& runtime, std::string label, F fn) {
  std::string failure;
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      co_await runtime.run_blocking(std::move(fn));
      co_return PoolJobResult<F>{};
    } else {
      co_return co_await runtime.run_blocking(std::move(fn));
    }
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  co_return fail(label + ": " + failure);
}

}  // namespace pravik::dragon

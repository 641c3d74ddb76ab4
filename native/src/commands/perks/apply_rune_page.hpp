#pragma once
// lcu_apply_rune_page: writes the requested rune page into the League Client's one page of ours
// (the first editable page whose name begins with "PRAVIK") and selects it. The page is created
// when there is none and a slot is free ("created"), rewritten when it differs from what this
// process last wrote there ("edited"), only selected when it does not ("skipped"); with no page
// and no free slot nothing is written ("nofreeslot", no page id).
//
// Applies run one at a time, in the order they asked, under one fair lock held across every
// request; each request is bounded by the REST layer's time-outs, so a stalled client ends the
// apply holding the lock with an error instead of stopping every later one. An aborted apply,
// waiting or holding, gives the lock up.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <mutex>
#include <optional>

#include "commands/lcu/lcu_state.hpp"
#include "commands/perks/perk_records.hpp"
#include "common/result.hpp"
#include "net/async_mutex.hpp"

namespace pravik::perks {

// The page this process last wrote and the content it wrote there. Held only to copy or store.
class LastApplied {
 public:
  struct Entry {
    std::int64_t page_id = 0;
    std::uint64_t hash = 0;
    bool operator==(const Entry&) const = default;
  };

  std::optional<Entry> get() const {
    std::lock_guard lock(m_);
    return entry_;
  }
  void set(Entry entry) {
    std::lock_guard lock(m_);
    entry_ = entry;
  }

 private:
  mutable std::mutex m_;
  std::optional<Entry> entry_;
};

struct ApplyState {
  net::AsyncMutex apply_lock;  // taken before any mutex, held for the whole apply
  LastApplied last_applied;    // never cleared: not by a skip, nor when the client goes away
};

// The one state of the process.
ApplyState& apply_state();

// The command; its outcome goes through report_lcu as "lcu_apply_rune_page" once the lock is
// released. Tests hand in a state of their own.
boost::asio::awaitable<Result<ApplyRunePageResult>> lcu_apply_rune_page(
    const lcu::LcuState& state, ApplyRunePageArgs args, ApplyState& applies = apply_state());

}  // namespace pravik::perks

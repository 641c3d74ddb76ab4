// The hand-over to the main thread, which carries every event to the page: tasks posted from
// many threads at once, and from tasks themselves, each run exactly once, in the order each
// poster posted them, whether posted plain, batched or both; batched tasks reach a loop that
// sleeps.
#include "shell/main_thread.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace pravik::shell {
namespace {

enum class Kind { plain, batched, mixed };

void post(bool batched, std::function<void()> task) {
  if (batched) {
    post_to_main_batched(std::move(task));
  } else {
    post_to_main(std::move(task));
  }
}

void post(Kind kind, int i, std::function<void()> task) {
  post(kind == Kind::batched || (kind == Kind::mixed && i % 3 != 0), std::move(task));
}

class PostToMain : public testing::TestWithParam<Kind> {};

TEST_P(PostToMain, EveryTaskRunsOnceInEachPostersOrder) {
  constexpr int posters = 4;
  constexpr int per_poster = 3000;
  std::vector<std::vector<int>> seen(posters);  // main thread only
  int nested = 0;
  std::atomic<int> ran{0};

  std::vector<std::thread> threads;
  for (int p = 0; p < posters; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < per_poster; ++i) {
        post(GetParam(), i, [&, p, i] {
          seen[p].push_back(i);
          // A task that posts another: it runs after this batch, not in it, and is not lost.
          if (i % 500 == 0) {
            post(GetParam(), i / 500, [&] {
              ++nested;
              ++ran;
            });
          }
          ++ran;
        });
        if (i % 700 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  const int expected = posters * per_poster + posters * (per_poster / 500);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ran.load() < expected && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::yield();
  }
  for (auto& t : threads) t.join();
  // Nothing more comes: no task ran twice or is left over.
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  EXPECT_EQ(ran.load(), expected);
  EXPECT_EQ(nested, posters * (per_poster / 500));
  for (int p = 0; p < posters; ++p) {
    ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(per_poster)) << "poster " << p;
    for (int i = 0; i < per_poster; ++i) ASSERT_EQ(seen[p][i], i) << "poster " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PostToMain,
                         testing::Values(Kind::plain, Kind::batched, Kind::mixed),
                         [](const testing::TestParamInfo<Kind>& info) {
                           switch (info.param) {
                             case Kind::plain:
                               return "plain";
                             case Kind::batched:
                               return "batched";
                             case Kind::mixed:
                               return "mixed";
                           }
                           return "unknown";
                         });

// The loop blocks in its poll between tasks, as the application's does. Batched tasks come right
// after a drain (left to the timer), after a pause longer than the interval (a wake-up at once),
// and behind a plain task; each must wake the loop, or the guard ends the wait.
TEST(PostToMainBatched, WakesALoopThatSleeps) {
  struct Step {
    std::chrono::milliseconds pause_before;
    bool batched;
  };
  const std::vector<Step> steps = {
      {std::chrono::milliseconds(0), true},  {std::chrono::milliseconds(1), true},
      {std::chrono::milliseconds(40), true}, {std::chrono::milliseconds(0), false},
      {std::chrono::milliseconds(0), true},  {std::chrono::milliseconds(2), true},
  };
  std::vector<int> seen;  // main thread only
  bool timed_out = false;
  const guint guard = g_timeout_add_seconds(
      20,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timed_out);

  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    std::thread poster([&, i] {
      std::this_thread::sleep_for(steps[i].pause_before);
      post(steps[i].batched, [&seen, i] { seen.push_back(i); });
    });
    while (seen.size() <= static_cast<std::size_t>(i) && !timed_out) {
      g_main_context_iteration(nullptr, TRUE);
    }
    poster.join();
    ASSERT_FALSE(timed_out) << "task " << i << " never ran";
  }
  g_source_remove(guard);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace pravik::shell

// The hand-over to the main thread, which carries every event to the page: tasks posted from
// many threads at once, and from tasks themselves, each run exactly once, in the order each
// poster posted them.
#include "shell/main_thread.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace pravik::shell {
namespace {

TEST(PostToMain, EveryTaskRunsOnceInEachPostersOrder) {
  constexpr int posters = 4;
  constexpr int per_poster = 3000;
  std::vector<std::vector<int>> seen(posters);  // main thread only
  int nested = 0;
  std::atomic<int> ran{0};

  std::vector<std::thread> threads;
  for (int p = 0; p < posters; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < per_poster; ++i) {
        post_to_main([&, p, i] {
          seen[p].push_back(i);
          // A task that posts another: it runs after this batch, not in it, and is not lost.
          if (i % 500 == 0) {
            post_to_main([&] {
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

}  // namespace
}  // namespace pravik::shell

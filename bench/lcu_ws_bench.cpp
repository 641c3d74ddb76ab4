// Latency of one champion-select session event: from the control request that makes the fake
// League Client send it to the "champ-select:update" payload reaching the event function, for a
// 10-player session document. A minimal Node.js handler on the same fake and documents runs in
// the same process tree right after; the two medians and their ratio are printed.
// Usage: lcu_ws_bench <node> <fake.mjs> <baseline.mjs> <session fixture .json> <work dir>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "commands/lcu_ws/ws_task.hpp"

namespace {

namespace bj = boost::json;
using Clock = std::chrono::steady_clock;
using pravik::bench::control;
using pravik::bench::read_file;
constexpr int iterations = 200;

// Takes the upper middle value for an even count, index 100 of 200 samples. The vector must not be
// empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: lcu_ws_bench <node> <fake.mjs> <baseline.mjs> <session.json> <work dir>\n";
    return 2;
  }
  const std::string node = argv[1], fake_script = argv[2], baseline = argv[3], fixture = argv[4],
                    work = argv[5];
  bj::value session = bj::parse(read_file(fixture)).at("session");
  const std::string session_file = work + "/bench_session.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // baseline reads it. It holds the session as it was before the loop below edits it.
  std::ofstream(session_file) << bj::serialize(session);

  auto fake =
      pravik::bench::spawn({node, fake_script, "league", "--pki-dir", work + "/pki", "--parent-pid",
                            std::to_string(::getpid()), "--max-seconds", "300", "--quiet"});
  // An empty string stands for both a failed spawn and no ready line within 30 seconds.
  const std::string ready = fake ? fake->read_line(std::chrono::seconds(30)) : "";
  if (ready.empty()) {
    std::cerr << "the fake League Client did not start\n";
    return 1;
  }
  const auto info = bj::parse(ready).as_object();
  const auto port = static_cast<std::uint16_t>(info.at("port").to_number<int>());
  const std::string token(info.at("token").as_string());
  const std::string ca(info.at("lcuCaFile").as_string());
  const auto control_port =
      pravik::bench::control_port(std::string(info.at("control").as_string()));
  pravik::lcu::install_root_cert(read_file(ca));
  // Set before the task is spawned, so that the task already finds the ChampSelect phase when it
  // connects.
  control(control_port, "POST", "/state",
          bj::serialize(bj::object{{"phase", "ChampSelect"}, {"emit", false}}));

  // Guards `updates` and `reached`, which the event function writes and main reads.
  std::mutex m;
  std::condition_variable cv;
  std::uint64_t updates = 0;
  Clock::time_point reached;
  // Counts every call, whatever its event name. The time is taken before the lock, so waiting for
  // the mutex does not add to the latency. It captures main's locals by reference, so they must
  // outlive the task.
  auto emit = [&](std::string, bj::value) {
    const auto now = Clock::now();
    {
      std::lock_guard lock(m);
      reached = now;
      ++updates;
    }
    cv.notify_all();
  };
  pravik::lcu_ws::Diagnostics quiet{.error_line = [](std::string_view) {},
                                    .ws_error = [](std::string_view, std::string_view) {},
                                    .error = [](std::string_view, std::string_view) {}};
  pravik::net::Runtime runtime;
  auto task = pravik::lcu_ws::spawn_ws_task(
      runtime, emit, std::make_shared<pravik::champ_select::ChampSelectState>(), {port, token},
      {.diagnostics = quiet});

  // Subscribed and hydrated once the first (hydrated) snapshot is out.
  {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return updates > 0; })) {
      std::cerr << "the task did not connect\n";
      return 1;
    }
  }
  auto& my_team = session.at("myTeam").as_array();
  // Points into `session` itself, so an edit through it shows up in the next serialized event.
  bj::object* me = nullptr;
  for (auto& cell : my_team)
    if (cell.at("cellId") == session.at("localPlayerCellId")) me = &cell.as_object();
  std::vector<double> native_us;
  // The pick intent alternates 236, 61, 236 and so on, so each event changes the snapshot and
  // leads to an update.
  for (int i = 0; i < iterations; ++i) {
    (*me)["championPickIntent"] = i % 2 == 0 ? 236 : 61;
    // Serialized before the clock starts, so building the document is not measured.
    const std::string body =
        bj::serialize(bj::object{{"uri", "/lol-champ-select/v1/session"}, {"data", session}});
    // Read before the request goes out, because the update may arrive before control() returns.
    // The wait would then find updates > before already true and not miss it.
    std::uint64_t before;
    {
      std::lock_guard lock(m);
      before = updates;
    }
    const auto t0 = Clock::now();
    control(control_port, "POST", "/event", body);
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return updates > before; })) {
      std::cerr << "no update within 5 s\n";
      return 1;
    }
    // Uses the time stored by the event function, not the time main woke up, so the thread switch
    // back to main is left out. The control request itself is included.
    native_us.push_back(std::chrono::duration<double, std::micro>(reached - t0).count());
  }
  // The native task is stopped before the baseline starts, so the two do not compete for the same
  // events.
  task.abort();
  task.handle().wait_for(std::chrono::seconds(5));

  auto base =
      pravik::bench::spawn({node, baseline, std::to_string(control_port), std::to_string(port),
                            token, ca, session_file, std::to_string(iterations)});
  const std::string base_line = base ? base->read_line(std::chrono::seconds(60)) : "";
  // Reaps the baseline process. The fake is stopped only after this, since the baseline depends on
  // it until it exits.
  if (base) ::waitpid(base->pid, nullptr, 0);
  fake->stop();
  if (base_line.empty()) {
    std::cerr << "the Node.js baseline gave no result\n";
    return 1;
  }
  const double native = median(native_us);
  // The baseline's line starts with its median, already in microseconds.
  const double node_us = std::stod(base_line);
  std::printf("lcu_ws session event -> champ-select:update, 10-player session, %d events\n",
              iterations);
  std::printf("  native median: %.1f us\n  node   median: %.1f us\n  ratio native/node: %.2f\n",
              native, node_us, native / node_us);
  return 0;
}

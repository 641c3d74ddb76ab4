// CPU cost of one champion-select event: the program's League client link (lcu_ws_program_host:
// run time, watcher, event WebSocket task, publication to a main loop) and a Node.js `ws` client
// (lcu_ws_node_client.mjs) are connected to the same fake League Client at the same time and
// receive the same session events, one every few milliseconds, so that each event is read alone
// as in a real champion select. So is a third client, the floor (lcu_ws_floor_client: read and
// decrypt each frame, nothing more), which shows what a wake-up and a TLS read cost here alone,
// and a fourth, the transport (lcu_ws_transport_client: the program's own WebSocket client reading
// frames and nothing more), which splits the program's cost into its transport and the rest.
// Two kinds of event: every event changes the snapshot (the local player's pick intent flips),
// and only the phase timer moves (nothing is published). For each kind and round, the CPU time of
// all threads of each process (from /proc, schedstat) and its context switches are divided by the
// events; the ratios to Node and to the floor are printed per round and as median with their
// spread, and the transport's cost to the floor's. Last, the program and Node sit idle with the
// connection open and their CPU and wake-ups per second are printed.
//
// Usage: lcu_ws_event_cost_bench <node> <fake.mjs> <lcu_ws_node_client.mjs> <lcu_ws_program_host>
//          <lcu_ws_floor_client> <lcu_ws_transport_client> <session fixture .json> <work dir>
//          [events per kind] [rounds] [idle seconds]
#include <unistd.h>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"

namespace {

namespace bj = boost::json;
namespace pb = pravik::bench;
using namespace std::chrono_literals;

constexpr int interval_ms = 2;
constexpr std::string_view update_event = "champ-select:update";

struct Cost {
  double cpu_us = 0;    // per event
  double switches = 0;  // voluntary + involuntary, per event
  double voluntary = 0;
};

Cost cost_between(const pb::ProcSample& a, const pb::ProcSample& b, double events) {
  return {
      static_cast<double>(b.cpu_ns - a.cpu_ns) / 1000.0 / events,
      static_cast<double>((b.voluntary + b.involuntary) - (a.voluntary + a.involuntary)) / events,
      static_cast<double>(b.voluntary - a.voluntary) / events};
}

std::int64_t counter(const std::string& stats_line, std::string_view key) {
  auto parsed = bj::parse(stats_line.empty() ? "{}" : stats_line);
  const auto* v = parsed.as_object().if_contains(key);
  return v == nullptr ? 0 : v->to_number<std::int64_t>();
}

std::string stats(pb::Child& child) {
  child.write_line("stats");
  return child.read_line(10s);
}

// Sessions that differ from one another as the kind asks: the pick intent, or only the timer.
std::vector<bj::value> documents(const bj::value& session, bool changing) {
  std::vector<bj::value> out;
  for (int i = 0; i < 2; ++i) {
    bj::value doc = session;
    auto& o = doc.as_object();
    for (auto& cell : o["myTeam"].as_array()) {
      if (cell.at("cellId") == o.at("localPlayerCellId")) {
        cell.as_object()["championPickIntent"] = changing && i == 0 ? 61 : 236;
      }
    }
    auto& timer = o["timer"].as_object();
    timer["adjustedTimeLeftInPhase"] = 27012 - 1000 * i;
    timer["internalNowInEpochMs"] = 1732000123456 + 1000 * i;
    out.push_back(std::move(doc));
  }
  return out;
}

bool stream(std::uint16_t control, const std::vector<bj::value>& docs, int count) {
  bj::array datas(docs.begin(), docs.end());
  const auto answer = pb::control(control, "POST", "/event/stream",
                                  bj::serialize(bj::object{{"uri", "/lol-champ-select/v1/session"},
                                                           {"datas", std::move(datas)},
                                                           {"count", count},
                                                           {"intervalMs", interval_ms}}));
  return answer.find("\"ok\":true") != std::string::npos;
}

void print_spread(const char* label, const pb::Spread& s, const char* unit) {
  std::printf("%s %.2f%s [%.2f-%.2f]", label, s.median, unit, s.min, s.max);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 9) {
    std::cerr << "usage: lcu_ws_event_cost_bench <node> <fake.mjs> <node client .mjs> "
                 "<program host> <floor client> <transport client> <session.json> <work dir> "
                 "[events] [rounds] [idle seconds]\n";
    return 2;
  }
  const std::string node = argv[1], fake_script = argv[2], client_script = argv[3], host = argv[4],
                    floor_client = argv[5], transport_client = argv[6], fixture = argv[7],
                    work = argv[8];
  const int events = argc > 9 ? std::stoi(argv[9]) : 3000;
  const int rounds = argc > 10 ? std::stoi(argv[10]) : 3;
  const int idle_seconds = argc > 11 ? std::stoi(argv[11]) : 30;
  const bj::value draft = bj::parse(pb::read_file(fixture));
  const bj::value& session = draft.at("session");

  auto fake = pb::spawn({node, fake_script, "league", "--pki-dir", work + "/pki", "--parent-pid",
                         std::to_string(::getpid()), "--max-seconds", "900", "--quiet"});
  const std::string ready = fake ? fake->read_line(30s) : "";
  if (ready.empty()) {
    std::cerr << "the fake League Client did not start\n";
    return 1;
  }
  const auto info = bj::parse(ready).as_object();
  const std::string port = std::to_string(info.at("port").to_number<int>());
  const std::string token(info.at("token").as_string());
  const std::string ca(info.at("lcuCaFile").as_string());
  const std::string client_pid = std::to_string(info.at("pid").to_number<int>());
  const auto control = pb::control_port(std::string(info.at("control").as_string()));
  pb::control(control, "POST", "/state",
              bj::serialize(bj::object{{"phase", "ChampSelect"},
                                       {"gameflowSession", draft.at("gameflow")},
                                       {"session", session},
                                       {"pickable", draft.at("pickable")},
                                       {"emit", false}}));

  auto program = pb::spawn({host, ca, client_pid}, true);
  auto client = pb::spawn({node, client_script, port, token, ca}, true);
  auto floor = pb::spawn({floor_client, port, token, ca}, true);
  auto transport = pb::spawn({transport_client, port, token, ca}, true);
  if (!program || !client || !floor || !transport || client->read_line(30s) != "ready" ||
      floor->read_line(30s) != "ready" || transport->read_line(30s) != "ready") {
    std::cerr << "the program host, the Node.js client, the floor client or the transport client "
                 "did not start\n";
    return 1;
  }
  // All subscribed, and the program has published its hydrated snapshot.
  bool connected = false;
  for (int i = 0; i < 300 && !connected; ++i) {
    std::this_thread::sleep_for(100ms);
    const auto ws = bj::parse(pb::control(control, "GET", "/ws"));
    int subscribed = 0;
    for (const auto& c : ws.at("clients").as_array())
      if (c.at("subscriptions").as_array().size() == 3) ++subscribed;
    connected = subscribed == 4 && counter(stats(*program), update_event) >= 1;
  }
  if (!connected) {
    std::cerr << "the program and the three clients did not all connect\n";
    return 1;
  }

  const auto changing = documents(session, true);
  const auto timer_only = documents(session, false);
  // Warm-up; it also leaves both on the snapshot that the timer-only documents hold.
  if (!stream(control, changing, 200) || !stream(control, timer_only, 50)) {
    std::cerr << "the fake did not stream\n";
    return 1;
  }

  struct Kind {
    const char* label;
    const std::vector<bj::value>* docs;
    std::int64_t expected_updates;
    std::vector<double> ratio, floor_ratio, over_floor, native_us, node_us, floor_us, native_sw,
        node_sw, transport_us, transport_over_floor;
  };
  Kind kinds[2] = {{"every event changes the snapshot", &changing, events},
                   {"only the phase timer moves     ", &timer_only, 0}};
  std::printf(
      "lcu_ws event cost: %d events per kind and round, one every %d ms, %d rounds, "
      "%zu-byte session document\n",
      events, interval_ms, rounds, bj::serialize(session).size());
  bool sound = true;
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < 2; ++k) {
      Kind& kind = kinds[(k + r) % 2];
      const auto updates_before = counter(stats(*program), update_event);
      const auto events_before = counter(stats(*client), "events");
      const auto floor_before = counter(stats(*floor), "events");
      const auto transport_before = counter(stats(*transport), "events");
      std::this_thread::sleep_for(300ms);
      const auto p0 = pb::sample(program->pid), n0 = pb::sample(client->pid),
                 f0 = pb::sample(floor->pid), t0 = pb::sample(transport->pid);
      if (!stream(control, *kind.docs, events)) {
        std::cerr << "the fake did not stream\n";
        return 1;
      }
      std::this_thread::sleep_for(300ms);
      const auto p1 = pb::sample(program->pid), n1 = pb::sample(client->pid),
                 f1 = pb::sample(floor->pid), t1 = pb::sample(transport->pid);
      const auto updates = counter(stats(*program), update_event) - updates_before;
      const auto seen = counter(stats(*client), "events") - events_before;
      const auto floor_seen = counter(stats(*floor), "events") - floor_before;
      const auto transport_seen = counter(stats(*transport), "events") - transport_before;
      if (updates != kind.expected_updates || seen != events || floor_seen != events ||
          transport_seen != events || p0.threads != p1.threads) {
        std::printf(
            "  round %d, %s: unsound: %lld updates published, %lld, %lld and %lld events seen "
            "by Node, the floor and the transport, threads %s\n",
            r + 1, kind.label, static_cast<long long>(updates), static_cast<long long>(seen),
            static_cast<long long>(floor_seen), static_cast<long long>(transport_seen),
            p0.threads == p1.threads ? "kept" : "changed");
        sound = false;
      }
      const Cost native = cost_between(p0, p1, events), js = cost_between(n0, n1, events),
                 least = cost_between(f0, f1, events), bare = cost_between(t0, t1, events);
      kind.ratio.push_back(native.cpu_us / js.cpu_us);
      kind.floor_ratio.push_back(least.cpu_us / js.cpu_us);
      kind.over_floor.push_back(native.cpu_us / least.cpu_us);
      kind.native_us.push_back(native.cpu_us);
      kind.node_us.push_back(js.cpu_us);
      kind.floor_us.push_back(least.cpu_us);
      kind.native_sw.push_back(native.switches);
      kind.node_sw.push_back(js.switches);
      kind.transport_us.push_back(bare.cpu_us);
      kind.transport_over_floor.push_back(bare.cpu_us / least.cpu_us);
      std::printf(
          "  round %d, %s: native %.1f us/event, node %.1f us/event, ratio native/node "
          "%.2f (floor %.1f us/event, %.2f of node; native/floor %.2f; transport %.1f us/event, "
          "%.2f of the floor); context switches/event native %.2f (%.2f voluntary), node %.2f "
          "(%.2f voluntary)\n",
          r + 1, kind.label, native.cpu_us, js.cpu_us, native.cpu_us / js.cpu_us, least.cpu_us,
          least.cpu_us / js.cpu_us, native.cpu_us / least.cpu_us, bare.cpu_us,
          bare.cpu_us / least.cpu_us, native.switches, native.voluntary, js.switches, js.voluntary);
      std::fflush(stdout);
    }
  }
  std::printf("summary, median [min-max] over %d rounds:\n", rounds);
  for (const Kind& kind : kinds) {
    std::printf("  %s:", kind.label);
    print_spread(" CPU ratio native/node", pb::spread_of(kind.ratio), "x");
    print_spread(" (floor/node", pb::spread_of(kind.floor_ratio), "x");
    std::printf(")");
    print_spread("; native/floor", pb::spread_of(kind.over_floor), "x");
    print_spread(";\n      native us/event", pb::spread_of(kind.native_us), "");
    print_spread(", node us/event", pb::spread_of(kind.node_us), "");
    print_spread(", floor us/event", pb::spread_of(kind.floor_us), "");
    print_spread(";\n      transport us/event", pb::spread_of(kind.transport_us), "");
    print_spread(", transport/floor", pb::spread_of(kind.transport_over_floor), "x");
    print_spread(";\n      context switches/event native", pb::spread_of(kind.native_sw), "");
    print_spread(", node", pb::spread_of(kind.node_sw), "");
    std::printf("\n");
  }

  if (idle_seconds > 0) {
    std::this_thread::sleep_for(1s);
    const auto p0 = pb::sample(program->pid), n0 = pb::sample(client->pid);
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const auto p1 = pb::sample(program->pid), n1 = pb::sample(client->pid);
    const auto idle = [&](const char* who, const pb::ProcSample& a, const pb::ProcSample& b) {
      const double seconds = idle_seconds;
      std::printf(
          "  %s: CPU %.3f%%, %.2f wake-ups/s (%.2f voluntary, %.2f involuntary), %zu "
          "threads\n",
          who, static_cast<double>(b.cpu_ns - a.cpu_ns) / (seconds * 1e7),
          static_cast<double>((b.voluntary + b.involuntary) - (a.voluntary + a.involuntary)) /
              seconds,
          static_cast<double>(b.voluntary - a.voluntary) / seconds,
          static_cast<double>(b.involuntary - a.involuntary) / seconds, b.threads.size());
    };
    std::printf("idle for %d s, connected, no events:\n", idle_seconds);
    idle("native", p0, p1);
    idle("node  ", n0, n1);
  }

  transport->stop();
  floor->stop();
  client->stop();
  program->stop();
  fake->stop();
  return sound ? 0 : 1;
}

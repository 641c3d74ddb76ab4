// The program's League client link without its window, for lcu_ws_event_cost_bench: the run time
// as start-up makes it, the watcher thread that finds the client and starts the event WebSocket
// task, and a GLib main loop on the main thread that receives each published event as the
// window's would (serialised on the publishing thread, handed over by the shell's
// post_to_main_batched, as the application's emit does).
// Only the process given on the command line is looked at, so other clients on the machine do
// not get in the way. A line "stats" on standard input is answered with the events received.
// Usage: lcu_ws_program_host <League Client root .pem> <client pid>
#include <glib.h>
#include <unistd.h>
#include <boost/json/serialize.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bench_support.hpp"
#include "commands/lcu/lcu_client.hpp"
#include "lib/watcher.hpp"
#include "shell/main_thread.hpp"

namespace {

// The real process list, narrowed to one process.
class OneProcess final : public pravik::lcu::ProcessReader {
 public:
  explicit OneProcess(int pid) : pid_(pid) {}
  std::vector<int> list() override {
    std::vector<int> out;
    for (int id : all_.list())
      if (id == pid_) out.push_back(id);
    return out;
  }
  bool read(int id, pravik::lcu::ProcessInfo& into) override { return all_.read(id, into); }

 private:
  int pid_;
  pravik::lcu::ProcFsReader all_;
};

std::map<std::string, std::uint64_t> received;  // main thread only

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer loop) {
  gchar* line = nullptr;
  if ((condition & G_IO_IN) != 0 &&
      g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) == G_IO_STATUS_NORMAL) {
    if (std::string(line) == "stats\n") {
      std::string out = "{";
      for (const auto& [name, n] : received) {
        if (out.size() > 1) out += ",";
        out += "\"" + name + "\":" + std::to_string(n);
      }
      std::printf("%s}\n", out.c_str());
      std::fflush(stdout);
    }
    g_free(line);
    return G_SOURCE_CONTINUE;
  }
  g_main_loop_quit(static_cast<GMainLoop*>(loop));  // the bench is gone
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lcu_ws_program_host <root.pem> <client pid>\n";
    return 2;
  }
  pravik::lcu::install_root_cert(pravik::bench::read_file(argv[1]));
  const int client_pid = std::stoi(argv[2]);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  pravik::net::Runtime runtime;
  pravik::WatcherShared shared{
      .lcu = std::make_shared<pravik::lcu::LcuState>(),
      .tasks = std::make_shared<pravik::lcu_ws::WsTaskState>(),
      .champ_select = std::make_shared<pravik::champ_select::ChampSelectState>(),
      .emit =
          [](std::string name, boost::json::value payload) {
            pravik::shell::post_to_main_batched(
                [name = std::move(name), text = boost::json::serialize(payload)] {
                  ++received[name];
                });
          },
      .runtime = &runtime,
  };
  pravik::WatcherOptions options;
  options.reader = std::make_unique<OneProcess>(client_pid);
  options.info_line = [](std::string_view line) { std::cerr << line << "\n"; };
  std::thread([shared = std::move(shared), options = std::move(options)]() mutable {
    pravik::watch_lcu(std::move(shared), std::move(options));
  }).detach();

  GIOChannel* in = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, loop);
  g_main_loop_run(loop);
  std::fflush(stdout);
  std::_Exit(0);  // as the program ends: the watcher and the task never stop by themselves
}

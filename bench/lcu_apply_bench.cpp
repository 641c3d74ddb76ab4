// One rune page apply on its "edited" path (GET the pages, PUT the page, PUT the current page)
// against the loopback fake League Client, beside the same three requests made by curl over one
// kept-alive connection. Rounds alternate between the two so that both see the same machine; the
// medians per apply and their ratio are printed.
// Usage: lcu_apply_bench <node> <fake.mjs> <curl> <work dir>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/lcu/lcu_client.hpp"
#include "commands/perks/apply_rune_page.hpp"
#include "net/runtime.hpp"
#include "support/fake_process.hpp"

// Starts a fake server process, creates one page through an initial apply, then lets native_round
// and curl_round append microseconds per apply to two vectors whose medians main compares. The id
// returned by that first apply goes into curl's PUT requests, so it has to exist before the first
// curl round. LcuState carries port and token to the native side, while curl gets the same values
// as text in a config file. A failed round ends the run with exit code 1, so medians are printed
// only when all rounds are complete.
extern char** environ;

namespace {

namespace bj = boost::json;
namespace perks = pravik::perks;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 6;
// Keep this even. Both sides then start each round on contents[0] and end it on contents[1], so
// the first apply of a round still differs from the page the other side left behind. With 6 rounds
// of 50, each side collects 300 samples.
constexpr int per_round = 50;

// Two contents the fake accepts; alternating them keeps every apply on the "edited" path.
const perks::ApplyRunePageArgs contents[2] = {
    {"PRAVIK \xE2\x80\x94 Ahri",
     8100,
     8200,
     {8112, 8126, 8137, 8135, 8224, 8210, 5008, 5008, 5011}},
    {"PRAVIK \xE2\x80\x94 Ahri",
     8100,
     8000,
     {8112, 8126, 8137, 8135, 9111, 9104, 5008, 5008, 5011}},
};

// Builds curl's PUT body from the same arguments that the native side applies, so both send the
// same page contents.
std::string page_body(const perks::ApplyRunePageArgs& a) {
  bj::array perks;
  for (const auto id : a.selected_perk_ids) perks.emplace_back(id);
  return bj::serialize(bj::object{{"name", a.name},
                                  {"primaryStyleId", a.primary_style_id},
                                  {"selectedPerkIds", std::move(perks)},
                                  {"subStyleId", a.sub_style_id}});
}

// Sorts its own copy, so the caller's samples keep their order. For an even count it takes the
// upper of the two middle values: 300 samples give index 150. The vector must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A text as a quoted value of a curl config file.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // JSON bodies are full of double quotes, which would otherwise end the config value early: a"b
    // becomes "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// One curl run of `n` applies' requests; each apply's time is the sum of its three transfers.
// Fails when curl opened more than one connection.
bool curl_round(const std::string& curl, const std::string& config_file, const std::string& base,
                const std::string& ca, const std::string& token, std::int64_t page_id, int n,
                std::vector<double>& out_us) {
  std::ofstream config(config_file);
  bool first = true;
  const auto transfer = [&](const std::string& method, const std::string& path,
                            const std::string* body) {
    // "next" starts a new option group in curl and drops the per-transfer options, which is why
    // the certificate, user and output settings are written again for each transfer.
    if (!std::exchange(first, false)) config << "next\n";
    // Response bodies go to /dev/null, so standard output carries only one "seconds connects" line
    // per transfer for the parser below.
    config << "url = " << quoted(base + path) << "\nrequest = " << method
           << "\ncacert = " << quoted(ca) << "\nuser = " << quoted("riot:" + token)
           << "\noutput = \"/dev/null\"\nwrite-out = \"%{time_total} %{num_connects}\\n\"\n";
    if (body != nullptr) {
      config << "header = \"Content-Type: application/json\"\ndata-binary = " << quoted(*body)
             << "\n";
    }
  };
  // Serves both as the tail of the page's path and, as a bare JSON number, as the whole body of
  // the current page request.
  const std::string current = std::to_string(page_id);
  for (int i = 0; i < n; ++i) {
    const std::string body = page_body(contents[i % 2]);
    transfer("GET", "/lol-perks/v1/pages", nullptr);
    transfer("PUT", "/lol-perks/v1/pages/" + current, &body);
    transfer("PUT", "/lol-perks/v1/currentpage", &current);
  }
  // Closing flushes the file; curl must find the complete config when it starts.
  config.close();

  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of curl. The copy that dup2 makes on
  // descriptor 1 does not inherit that flag and stays open there.
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> args = {curl, "--silent", "--show-error", "--config", config_file};
  std::vector<char*> argv;
  // argv only points into the strings of args, so args must stay alive and unchanged until the
  // spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, curl.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buf[4096];
  // Reads to end of file before waiting for the exit, since curl could block on a full pipe if
  // nobody drained it. End of file comes only because the parent has closed its own write end. A
  // failed spawn skips the loop.
  for (ssize_t got; spawned == 0 && (got = ::read(out[0], buf, sizeof buf)) > 0;) {
    text.append(buf, std::size_t(got));
  }
  ::close(out[0]);
  int status = 0;
  // The spawn result is tested first, so waitpid never runs with the placeholder pid of -1.
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::cerr << "curl failed\n";
    return false;
  }
  std::istringstream lines(text);
  double seconds = 0;
  int connects = 0;
  int total_connects = 0;
  int transfers = 0;
  double apply = 0;
  while (lines >> seconds >> connects) {
    total_connects += connects;
    apply += seconds * 1e6;
    // Each third transfer completes an apply: 0.0004, 0.0006 and 0.0005 seconds add up to one
    // sample of 1500 us.
    if (++transfers % 3 == 0) {
      out_us.push_back(apply);
      apply = 0;
    }
  }
  // For n = 50 this expects 150 transfers and a connect total of 1: the first transfer reports 1
  // and those that reuse its connection report 0.
  if (transfers != 3 * n || total_connects != 1) {
    std::cerr << "curl made " << transfers << " transfers over " << total_connects
              << " connections\n";
    return false;
  }
  return true;
}

// The reference parameters must outlive the coroutine; main ensures that by blocking until it
// finishes. The caller keeps `next`, so the alternation of contents carries on from one round to
// the next.
boost::asio::awaitable<bool> native_round(const pravik::lcu::LcuState& state,
                                          perks::ApplyState& applies, int n, int& next,
                                          std::vector<double>& out_us) {
  for (int i = 0; i < n; ++i) {
    // The clock is read inside the coroutine, so the cost of entering and leaving block_on stays
    // out of the samples.
    const auto t0 = Clock::now();
    auto r = co_await perks::lcu_apply_rune_page(state, contents[next++ % 2], applies);
    const auto t1 = Clock::now();
    // Another status would mean a different path from the one being compared, so the round fails
    // instead of mixing in its time.
    if (!r || r->status != perks::ApplyStatus::edited) {
      std::cerr << "apply: " << (r ? "not edited" : r.error()) << "\n";
      co_return false;
    }
    out_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  co_return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: lcu_apply_bench <node> <fake.mjs> <curl> <work dir>\n";
    return 2;
  }
  const std::string curl = argv[3], work = argv[4];
  ::setenv("PRAVIK_NODE", argv[1], 1);
  ::setenv("PRAVIK_FAKE", argv[2], 1);
  auto fake = pravik::test::FakeProcess::start(
      {.kind = "league", .pki_dir = work + "/pki", .max_seconds = std::chrono::seconds(300)});
  if (!fake) {
    std::cerr << "the fake League Client did not start: " << fake.error() << "\n";
    return 1;
  }
  const auto port = (*fake)->port();
  const std::string token = (*fake)->text("token");
  const std::string ca = (*fake)->text("lcuCaFile");
  auto root = (*fake)->read_file("lcuCaFile");
  if (!root) return 1;
  pravik::lcu::install_root_cert(*root);

  pravik::net::Runtime runtime;
  pravik::lcu::LcuState state;
  state.set(pravik::lcu::LcuConnection{port, token});
  perks::ApplyState applies;
  // The first apply creates our page; from then on each one rewrites it.
  auto created = runtime.block_on(perks::lcu_apply_rune_page(state, contents[1], applies));
  if (!created || created->status != perks::ApplyStatus::created) {
    std::cerr << "first apply: " << (created ? "not created" : created.error()) << "\n";
    return 1;
  }
  const std::int64_t page_id = *created->page_id;

  std::vector<double> native_us, curl_us;
  // The creating apply used contents[1], so starting at 0 makes the first timed apply a real
  // change.
  int next = 0;
  const std::string base = "https://127.0.0.1:" + std::to_string(port);
  for (int round = 0; round < rounds; ++round) {
    if (!runtime.block_on(native_round(state, applies, per_round, next, native_us))) return 1;
    if (!curl_round(curl, work + "/curl.config", base, ca, token, page_id, per_round, curl_us)) {
      return 1;
    }
  }

  const double native = median(native_us);
  const double baseline = median(curl_us);
  std::printf(
      "lcu_apply_rune_page \"edited\" (GET pages, PUT page, PUT current page), %d applies\n",
      rounds * per_round);
  std::printf("  native median: %.1f us\n  curl   median: %.1f us (one kept-alive connection)\n",
              native, baseline);
  // A ratio below 1 means the native apply was faster.
  std::printf("  ratio native/curl: %.2f\n", native / baseline);
  return 0;
}

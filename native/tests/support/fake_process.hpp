#pragma once
// A loopback fake of tests/fakes run as a child process: started with the node and fake paths
// that pravik_add_gtest passes (PRAVIK_NODE, PRAVIK_FAKE), its ready line read as JSON, driven
// through its plain-HTTP control channel, and ended when the object goes.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace pravik::test {

struct PlainReply {
  unsigned status = 0;
  std::string body;
};

// One HTTP/1.1 request to 127.0.0.1:port without TLS, read to the end; for control channels.
Result<PlainReply> plain_http(std::uint16_t port, std::string_view method, std::string_view path,
                              const std::optional<std::string>& json_body = std::nullopt);

class FakeProcess {
 public:
  struct Options {
    std::string kind;               // "league", "static", "stats", ...
    std::filesystem::path pki_dir;  // certificates are made there when missing
    std::vector<std::string> args;  // kind options, e.g. {"--cert", "other"}
    std::chrono::seconds max_seconds{120};
  };

  static Result<std::unique_ptr<FakeProcess>> start(const Options& options);
  ~FakeProcess();
  FakeProcess(const FakeProcess&) = delete;
  FakeProcess& operator=(const FakeProcess&) = delete;

  // The ready line.
  const boost::json::object& info() const { return info_; }
  // A number of the ready line (such as "port").
  std::uint16_t port(std::string_view key = "port") const;
  std::string text(std::string_view key) const;
  // The file named by a path of the ready line (such as "lcuCaFile"), read whole.
  Result<std::string> read_file(std::string_view key) const;

  // A control request; the reply body parsed as JSON (null for an empty body). A status outside
  // 2xx is an error holding the status and the body.
  Result<boost::json::value> control(std::string_view method, std::string_view path,
                                     const std::optional<boost::json::value>& body = std::nullopt);
  // The same for tests that only go on when it works: a failure throws, which fails the test.
  boost::json::value call(std::string_view method, std::string_view path,
                          const std::optional<boost::json::value>& body = std::nullopt);
  // Polls a control path until `pred` holds for its answer, for at most `timeout`.
  bool wait_for(std::string_view path, const std::function<bool(const boost::json::value&)>& pred,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // GET /log with the given query ("kind=http&path=/x"), the entries in order.
  Result<boost::json::array> log(std::string_view query = "");

  // Asks the fake to stop, then signals it; waits for it. Called by the destructor.
  void stop();

 private:
  FakeProcess() = default;

  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  boost::json::object info_;
  std::uint16_t control_port_ = 0;
};

}  // namespace pravik::test

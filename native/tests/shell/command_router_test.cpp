#include "shell/command_router.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "shell/page_origin.hpp"

namespace json = boost::json;
using pravik::shell::CommandResult;
using pravik::shell::CommandRouter;
using pravik::shell::Invocation;
using pravik::shell::parse_invocation;
using pravik::shell::Responder;

namespace {

// Records the one answer a responder gives.
struct Answer {
  int calls = 0;
  std::optional<CommandResult> result;
  Responder responder() {
    return Responder([this](CommandResult r) {
      ++calls;
      result.emplace(std::move(r));
    });
  }
  std::string error() const { return result && !*result ? result->error() : "<no error>"; }
};

TEST(Responder, AnswersOnceAndRejectsWhenDropped) {
  Answer resolved;
  {
    Responder r = resolved.responder();
    r.resolve(json::value{1});
    r.reject("late");
    EXPECT_TRUE(r.answered());
  }
  EXPECT_EQ(resolved.calls, 1);
  ASSERT_TRUE(*resolved.result);
  EXPECT_EQ(**resolved.result, json::value{1});

  Answer dropped;
  { Responder r = dropped.responder(); }
  EXPECT_EQ(dropped.calls, 1);
  EXPECT_EQ(dropped.error(), Responder::kDroppedText);

  Answer moved;
  Answer overwritten;
  {
    Responder a = moved.responder();
    Responder b = std::move(a);
    EXPECT_TRUE(a.answered());  // NOLINT(bugprone-use-after-move): moved-from state is defined
    Responder c = overwritten.responder();
    c = std::move(b);  // c's own call is rejected, b's travels on
    EXPECT_EQ(overwritten.calls, 1);
    c.resolve("x");
  }
  EXPECT_EQ(moved.calls, 1);
  ASSERT_TRUE(*moved.result);
}

TEST(Responder, AnswersFromAnotherThread) {
  Answer answer;
  Responder r = answer.responder();
  std::thread([r = std::move(r)]() mutable { r.reject("from a worker"); }).join();
  EXPECT_EQ(answer.error(), "from a worker");
}

TEST(ParseInvocation, AcceptsNameAndObjectArguments) {
  struct Case {
    const char* message;
    const char* name;  // null: refused
    const char* args;  // or the refusal
  };
  const Case cases[] = {
      {R"({"cmd":"echo","args":{"a":1}})", "echo", R"({"a":1})"},
      {R"({"cmd":"echo"})", "echo", "{}"},
      {R"({"cmd":"echo","args":null})", "echo", "{}"},
      {R"({"cmd":"x</script>\u2028","args":{"s":"'\"<b>"}})", "x</script>\u2028",
       R"({"s":"'\"<b>"})"},
      {R"({"cmd":"","args":{}})", "", "{}"},  // the command table answers "Command  not found"
      {R"({"cmd":"echo","args":[1]})", nullptr, "arguments of echo are not an object"},
      {R"({"cmd":"echo","args":"text"})", nullptr, "arguments of echo are not an object"},
      // A key given twice anywhere refuses the whole message, and the reader says where.
      {R"({"cmd":"telemetry_set_enabled","args":{"enabled":true,"enabled":false}})", nullptr,
       "malformed command message: duplicate field `enabled` at line 1 column 63"},
      {R"({"cmd":"echo","cmd":"other"})", nullptr,
       "malformed command message: duplicate field `cmd` at line 1 column 19"},
      {R"({"cmd":"echo","args":{"x":[{"k":1,"k":1}]}})", nullptr,
       "malformed command message: duplicate field `k` at line 1 column 37"},
      {R"({"cmd":"echo","args":{"n":1e400}})", nullptr,
       "malformed command message: number out of range at line 1 column 31"},
      {R"({"cmd":"echo",)", nullptr,
       "malformed command message: EOF while parsing a value at line 1 column 14"},
      {"", nullptr, "malformed command message: EOF while parsing a value at line 1 column 0"},
      {R"(["echo"])", nullptr, "malformed command message: not an object"},
      {R"({"cmd":3})", nullptr, "command message without a name"},
      {R"({"args":{}})", nullptr, "command message without a name"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_invocation(c.message);
    if (!c.name) {
      ASSERT_FALSE(parsed) << c.message;
      EXPECT_EQ(parsed.error(), c.args);
      continue;
    }
    ASSERT_TRUE(parsed) << c.message << ": " << parsed.error();
    EXPECT_EQ(parsed->name, c.name);
    EXPECT_EQ(json::value(parsed->args), json::parse(c.args)) << c.message;
  }
}

const pravik::shell::Caller main_page{.window_label = "main", .own_origin = true};

TEST(CommandRouter, RoutesPluginsByPrefixAndNamesUnknownCommands) {
  CommandRouter router;
  router.set_permissions(pravik::shell::Permissions(
      {.window_pattern = "main", .commands = {"plugin:store|get", "plugin:updater|check"}}));
  std::string seen;
  router.set_handler([&](const std::string& name, json::object args, Responder r) {
    seen = "app:" + name;
    r.resolve(std::move(args));
  });
  ASSERT_TRUE(router.add_plugin("store", [&](const std::string& name, json::object, Responder r) {
    seen = "store:" + name;
    r.resolve(nullptr);
  }));
  EXPECT_FALSE(router.add_plugin("store", nullptr));
  EXPECT_FALSE(router.add_plugin("a|b", nullptr));

  Answer app;
  router.dispatch(Invocation{"lcu_is_connected", {{"k", 1}}}, app.responder(), main_page);
  EXPECT_EQ(seen, "app:lcu_is_connected");
  ASSERT_TRUE(*app.result);
  EXPECT_EQ(**app.result, json::parse(R"({"k":1})"));

  Answer plugin;
  router.dispatch(Invocation{"plugin:store|get", {}}, plugin.responder(), main_page);
  EXPECT_EQ(seen, "store:get");
  EXPECT_EQ(plugin.calls, 1);

  Answer unknown_plugin;
  router.dispatch(Invocation{"plugin:updater|check", {}}, unknown_plugin.responder(), main_page);
  EXPECT_EQ(unknown_plugin.error(), "unknown command: plugin:updater|check");

  CommandRouter empty;
  Answer no_handler;
  empty.dispatch(Invocation{"nope", {}}, no_handler.responder(), main_page);
  EXPECT_EQ(no_handler.error(), "unknown command: nope");
}

TEST(PageOrigin, OnlyTheOwnOriginAndBlankFramesMayLoad) {
  struct Case {
    const char* url;
    bool own;
    bool navigable;
  };
  const Case cases[] = {
      {"pravik://localhost/index.html", true, true},
      {"pravik://localhost/", true, true},
      {"pravik://localhost", true, true},
      {"pravik://localhost.evil/", false, false},
      {"pravik://localhost:8080/", false, false},
      {"pravik://localhost@evil/", false, false},
      {"pravik://other/", false, false},
      {"https://localhost/", false, false},
      {"file:///etc/passwd", false, false},
      {"asset://localhost/%2Fetc%2Fpasswd", false, false},
      {"data:text/html,<script>1</script>", false, false},
      {"about:blank", false, true},
      {"about:srcdoc", false, true},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pravik::shell::is_page_origin(c.url), c.own) << c.url;
    EXPECT_EQ(pravik::shell::navigation_allowed(c.url), c.navigable) << c.url;
  }
}

// A development build takes its server's origin, and only that, as the page's own.
TEST(PageOrigin, TheDevelopmentServerOriginIsExact) {
  EXPECT_EQ(pravik::shell::http_origin("http://localhost:1420/"), "http://localhost:1420");
  EXPECT_EQ(pravik::shell::http_origin("HTTP://localhost:80/x"), "http://localhost");
  EXPECT_EQ(pravik::shell::http_origin("http://[::1]:1420/"), "http://[::1]:1420");
  for (const char* refused : {"pravik://localhost/", "http://user@localhost:1420/",
                              "file:///index.html", "localhost:1420", "http:///x", ""}) {
    EXPECT_EQ(pravik::shell::http_origin(refused), std::nullopt) << refused;
  }

  const std::string dev = "http://localhost:1420";
  struct Case {
    const char* url;
    bool own;
  };
  const Case cases[] = {
      {"http://localhost:1420/", true},
      {"http://localhost:1420", true},
      {"http://localhost:1420/src/main.tsx?t=1", true},
      {"http://localhost:1420?x", true},
      {"http://localhost:14200/", false},
      {"http://localhost:1420.evil/", false},
      {"http://localhost:1420@evil/", false},
      {"https://localhost:1420/", false},
      {"http://127.0.0.1:1420/", false},
      {"pravik://localhost/index.html", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pravik::shell::in_origin(c.url, dev), c.own) << c.url;
    EXPECT_EQ(pravik::shell::navigation_allowed(c.url, dev), c.own) << c.url;
  }
  EXPECT_TRUE(pravik::shell::navigation_allowed("about:blank", dev));
  EXPECT_FALSE(pravik::shell::in_origin("http://localhost:1420/", ""));
}

}  // namespace

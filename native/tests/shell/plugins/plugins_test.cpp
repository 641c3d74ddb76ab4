// The small parts of the plug-ins: permissions, versions, the opener, the package reader and the
// restart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "plugin_call.hpp"
#include "shell/command_router.hpp"
#include "shell/permissions.hpp"
#include "shell/plugins/opener.hpp"
#include "shell/plugins/process.hpp"
#include "shell/plugins/semver.hpp"
#include "shell/plugins/update_package.hpp"
#include "shell/render_environment.hpp"
#include "support/temp_dir.hpp"

namespace bj = boost::json;
namespace fs = std::filesystem;
namespace sp = pravik::shell::plugins;
using pravik::shell::Caller;
using pravik::shell::Permissions;
using pravik::test::call_plugin;
using pravik::test::error_of;
using pravik::test::read_file;

namespace {

// The stream is a temporary that closes at the end of its statement, so the text is written and
// this handle is closed before the script is run; Linux refuses to execute a file that is open for
// writing. owner_all adds the execute bit.
void write_script(const fs::path& p, const std::string& text) {
  std::ofstream(p) << "#!/bin/sh\n" << text;
  fs::permissions(p, fs::perms::owner_all);
}

// The file's text once it has at least one line, within a generous deadline.
std::string wait_for_line(const fs::path& p) {
  // 500 tries 20 ms apart give about 10 seconds. A newline is awaited, not the file's existence,
  // because a shell's redirection creates the file before the command writes to it.
  for (int i = 0; i < 500; ++i) {
    std::string text = read_file(p);
    if (text.find('\n') != std::string::npos) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "<nothing within the deadline>";
}

const Permissions grant({.window_pattern = "main",
                         .commands = {"plugin:store|get", "plugin:process|restart"},
                         .url_scope = {"mailto:*", "tel:*", "http://*", "https://*"}});

TEST(Permissions, GlobPatterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // In "aXbYbc" the second star has to run past another b to reach the final c, while "aXbYb" has
  // no c to end on. A star may also stand for nothing, as "*" against "" shows.
  const Case cases[] = {
      {"main", "main", true},    {"main", "main2", false},         {"main", "", false},
      {"*", "", true},           {"https://*", "https://x", true}, {"https://*", "https:/", false},
      {"a*b*c", "aXbYbc", true}, {"a*b*c", "aXbYb", false},        {"*.json", "a.json", true},
      {"**", "x", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pravik::shell::glob_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
  }
}

TEST(Permissions, OnlyGrantedCommandsOfTheMainWindowOnItsOwnPagePass) {
  struct Case {
    Caller caller;
    const char* command;
    bool allowed;
  };
  // The third to fifth rows change the command and the last two the caller, one thing at a time
  // against the first row. The trailing space in "plugin:store|get " must count as a different
  // name.
  const Case cases[] = {
      {{"main", true}, "plugin:store|get", true},
      {{"main", true}, "plugin:process|restart", true},
      {{"main", true}, "plugin:process|exit", false},
      {{"main", true}, "plugin:window|set_title", false},
      {{"main", true}, "plugin:store|get ", false},
      {{"main", false}, "plugin:store|get", false},
      {{"other", true}, "plugin:store|get", false},
  };
  for (const auto& c : cases) {
    auto checked = grant.check_command(c.caller, c.command);
    EXPECT_EQ(checked.has_value(), c.allowed) << c.command;
    if (!c.allowed) {
      EXPECT_EQ(checked.error(), "command " + std::string(c.command) + " not allowed");
    }
  }
  EXPECT_FALSE(Permissions().check_command({"main", true}, "plugin:store|get"))
      << "no grant, nothing passes";
}

TEST(Permissions, TheRouterRefusesBeforeAnyPlugInRuns) {
  pravik::shell::CommandRouter router;
  router.set_permissions(grant);
  int plugin_calls = 0, own_calls = 0;
  // The window plug-in is registered although the grant names none of its commands, so a refusal
  // comes from the permissions and not from a missing plug-in.
  for (const char* plugin : {"store", "process", "window"}) {
    ASSERT_TRUE(
        router.add_plugin(plugin, [&](const std::string&, bj::object, pravik::shell::Responder r) {
          ++plugin_calls;
          r.resolve(nullptr);
        }));
  }
  router.set_handler([&](const std::string&, bj::object, pravik::shell::Responder r) {
    ++own_calls;
    r.resolve(nullptr);
  });
  // Fits the router to call_plugin's handler shape, with the caller bound in. A handler's
  // resolve(nullptr) comes back as JSON null, which is why calls that pass are compared with
  // nullptr.
  auto dispatch = [&](const char* name, Caller caller) {
    return call_plugin(
        [&](const std::string& n, bj::object a, pravik::shell::Responder r) {
          router.dispatch({n, std::move(a)}, std::move(r), caller);
        },
        name);
  };
  EXPECT_EQ(dispatch("plugin:window|set_title", {"main", true}),
            error_of("command plugin:window|set_title not allowed"));
  EXPECT_EQ(dispatch("plugin:process|exit", {"main", true}),
            error_of("command plugin:process|exit not allowed"));
  EXPECT_EQ(dispatch("plugin:store|get", {"devtools", true}),
            error_of("command plugin:store|get not allowed"));
  EXPECT_EQ(plugin_calls, 0);
  EXPECT_EQ(dispatch("plugin:process|restart", {"main", true}), nullptr);
  EXPECT_EQ(plugin_calls, 1);
  // The program's own commands are not part of the grant.
  EXPECT_EQ(dispatch("lcu_is_connected", {"main", true}), nullptr);
  EXPECT_EQ(own_calls, 1);
}

TEST(Permissions, OpenerScope) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://example.com/a?b#c", nullptr},
      {"http://example.com", nullptr},
      {"HTTPS://example.com", nullptr},
      {"mailto:someone@example.com", nullptr},
      {"tel:+4912345", nullptr},
      {"file:///etc/passwd", "file"},
      {"javascript:alert(1)", "javascript"},
      {"data:text/html,<b>", "data"},
      {"https:example.com", "https"},
      {"ftp://example.com", "ftp"},
      {"/etc/passwd", "(no scheme)"},
      {"", "(no scheme)"},
  };
  for (const auto& [url, refused_scheme] : cases) {
    auto checked = grant.check_url(url);
    if (!refused_scheme) {
      EXPECT_TRUE(checked) << url;
    } else {
      ASSERT_FALSE(checked) << url;
      EXPECT_EQ(checked.error(),
                std::string("url not allowed by the opener scope: ") + refused_scheme);
    }
  }
}

TEST(SemVer, ParsesOnlyWholeVersions) {
  for (const char* good : {"0.3.0", "1.2.3-rc.1", "1.2.3+build.5", "10.20.30-alpha-1.x.7+b"}) {
    EXPECT_TRUE(sp::parse_semver(good)) << good;
  }
  // Numbers with a leading zero are refused in the version and in the pre-release part. The last
  // entry is about 1e20, more than 64 bits hold, and must fail instead of wrapping round.
  for (const char* bad : {"", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.3-01", "1.2.3-", "1.2.3+",
                          "1.2.3-a..b", " 1.2.3", "1.2.x", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(sp::parse_semver(bad)) << bad;
  }
}

TEST(SemVer, PrecedenceFollowsTheRules) {
  // Each is lower than the next.
  const char* ordered[] = {
      "0.3.0",      "0.3.1",        "0.4.0-alpha",   "0.4.0-alpha.1", "0.4.0-alpha.beta",
      "0.4.0-beta", "0.4.0-beta.2", "0.4.0-beta.11", "0.4.0-rc.1",    "0.4.0",
      "0.10.0",     "1.0.0"};
  // Comparing neighbours in both directions also catches a compare that is not symmetric. beta.2
  // before beta.11 and 0.4.0 before 0.10.0 fail if numbers are compared as text.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = sp::parse_semver(ordered[i]), b = sp::parse_semver(ordered[i + 1]);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sp::compare(*a, *b) < 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_TRUE(sp::compare(*b, *a) > 0) << ordered[i + 1] << " > " << ordered[i];
  }
  EXPECT_TRUE(sp::compare(*sp::parse_semver("1.0.0+a"), *sp::parse_semver("1.0.0+b")) == 0);
}

class WithFolder : public ::testing::Test {
 protected:
  pravik::test::TempDir dir;
};

TEST_F(WithFolder, OpenerHandsTheUrlOverAsOneArgumentWithoutAShell) {
  const fs::path record = dir.path() / "opened.txt";
  const fs::path launcher = dir.path() / "launcher";
  // The launcher records its argument count and first argument, so "1|" in front of the text
  // proves that the URL arrived whole.
  write_script(launcher, "printf '%s|%s\\n' \"$#\" \"$1\" >> '" + record.string() + "'\n");
  sp::OpenerPlugin opener(grant, launcher.string());
  auto open = [&](const std::string& command, bj::object args) {
    return call_plugin([&](const std::string& c, bj::object a,
                           pravik::shell::Responder r) { opener.handle(c, a, std::move(r)); },
                       command, std::move(args));
  };
  // Spaces, quotes, a semicolon and $(...) would be split or expanded if the URL passed through a
  // shell; the record must hold them unchanged.
  const std::string hostile = "https://example.com/?q=$(touch pwned);x' \"y\"";
  EXPECT_EQ(open("open_url", {{"url", hostile}}), nullptr);
  EXPECT_EQ(wait_for_line(record), "1|" + hostile + "\n");
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));

  // The script appends and wait_for_line returns at the first line it finds, so the old record has
  // to go before the next launch.
  fs::remove(record);
  fs::create_directory(dir.path() / "folder");
  std::ofstream(dir.path() / "folder" / "item.txt") << "x";
  EXPECT_EQ(open("reveal_item_in_dir", {{"path", (dir.path() / "folder" / "item.txt").string()}}),
            nullptr);
  EXPECT_EQ(wait_for_line(record), "1|" + (dir.path() / "folder").string() + "\n");

  EXPECT_EQ(open("open_url", {{"url", "file:///etc/passwd"}}),
            error_of("url not allowed by the opener scope: file"));
  EXPECT_EQ(open("open_url", {{"url", "https://example.com/\nsecond"}}), error_of("malformed url"));
  EXPECT_EQ(open("reveal_item_in_dir", {{"path", "relative/item"}}),
            error_of("reveal needs an absolute path"));
  EXPECT_EQ(open("open_path", {{"path", "/"}}),
            error_of("unknown command: plugin:opener|open_path"));
}

TEST_F(WithFolder, ProgramsStartedGetTheEnvironmentWithoutTheWebViewsChoices) {
  // What the user set stays, here and in what this process starts; what was chosen for this
  // process's own web view reaches no other program (a WebKit browser the opener starts).
  ::setenv("WEBKIT_SKIA_CPU_PAINTING_THREADS", "3", 1);
  ::unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
  ::unsetenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR");
  ::unsetenv("GLIBC_TUNABLES");
  ::unsetenv("LP_NUM_THREADS");
  ::unsetenv("JSC_useFTLJIT");
  // Runs after the setup above because it keeps a value that is already set, here the painting
  // threads at 3, and sets some variables that are not.
  pravik::shell::choose_web_view_environment();
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR"), "1");
  EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"),
               "glibc.malloc.mmap_threshold=2097152:glibc.malloc.trim_threshold=4194304");
  EXPECT_STREQ(std::getenv("WEBKIT_SKIA_CPU_PAINTING_THREADS"), "3");

  const fs::path record = dir.path() / "environment.txt";
  const fs::path launcher = dir.path() / "launcher";
  // Writing to a .tmp file and renaming it keeps the reader from seeing half the output. The "end"
  // line gives wait_for_line something to find even when grep matches nothing.
  write_script(launcher,
               "env | grep -E '^(WEBKIT_|GLIBC_TUNABLES|LP_NUM_THREADS|JSC_)' | sort > '" +
                   record.string() + ".tmp'; echo end >> '" + record.string() + ".tmp'; mv '" +
                   record.string() + ".tmp' '" + record.string() + "'\n");
  sp::OpenerPlugin opener(grant, launcher.string());
  EXPECT_EQ(call_plugin([&](const std::string& c, bj::object a,
                            pravik::shell::Responder r) { opener.handle(c, a, std::move(r)); },
                        "open_url", {{"url", "https://example.com/"}}),
            nullptr);
  // The two variables chosen above are still set in this process, so their absence here shows that
  // the child was started without them.
  EXPECT_EQ(wait_for_line(record), "WEBKIT_SKIA_CPU_PAINTING_THREADS=3\nend\n");
}

TEST_F(WithFolder, RestartFlushesThenStartsTheSameProgramWithTheSameArgumentsAndEnvironment) {
  const fs::path record = dir.path() / "restarted.txt";
  const fs::path flushed = dir.path() / "flushed";
  const fs::path program = dir.path() / "program";
  // The script writes flushed-first only if the flush file already exists when it starts, then one
  // argument per line, then the marker variable. The final mv makes the record appear complete.
  write_script(program,
               "{ [ -e '" + flushed.string() + "' ] && echo flushed-first; " +
                   "for a in \"$@\"; do echo \"$a\"; done; echo \"$PRAVIK_RESTART_MARK\"; } > '" +
                   record.string() + ".tmp'; mv '" + record.string() + ".tmp' '" + record.string() +
                   "'\n");
  ::setenv("PRAVIK_RESTART_MARK", "same environment", 1);
  int quits = 0;
  int answers = 0;
  {
    // The hooks take the application's place: the flush leaves a file the script can look for, and
    // quit only counts, so the test process goes on.
    sp::ProcessPlugin process(program, {.before_restart = [&] { std::ofstream(flushed) << "x"; },
                                        .quit = [&] { ++quits; }});
    process.handle("restart", {}, pravik::shell::Responder([&](auto) { ++answers; }));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(answers, 0) << "a restart that started is not answered";

    std::string expected = "flushed-first\n";
    // Element 0 is the program's own name, which the script does not see in "$@", so the loop
    // starts at 1. If the list holds one more element, --gtest_color=no, the record must read
    // flushed-first, --gtest_color=no and same environment, a line each.
    auto args = sp::current_arguments();
    ASSERT_TRUE(args);
    for (std::size_t i = 1; i < args->size(); ++i) expected += (*args)[i] + "\n";
    expected += "same environment\n";
    for (int i = 0; i < 500 && !fs::exists(record); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(read_file(record), expected);

    std::string refused;
    process.handle("exit", {}, pravik::shell::Responder([&](pravik::shell::CommandResult r) {
                     refused = r ? "answered" : r.error();
                   }));
    EXPECT_EQ(refused, "unknown command: plugin:process|exit");
  }
  // A start that fails is answered with an error, unlike the successful one above, which leaves
  // its responder unanswered.
  sp::ProcessPlugin missing(dir.path() / "no-such-program", {});
  std::string failed;
  missing.handle("restart", {}, pravik::shell::Responder([&](pravik::shell::CommandResult r) {
                   failed = r ? "answered" : r.error();
                 }));
  EXPECT_TRUE(failed.starts_with("restart failed: cannot start ")) << failed;
}

// Packages made by the system's tar, as a release build would make them.
TEST_F(WithFolder, PackageReaderFindsTheExecutable) {
  const fs::path src = dir.path() / "src";
  fs::create_directories(src / "nested");
  std::ofstream(src / "pravik") << "#!/bin/sh\necho new\n";
  std::ofstream(src / "README") << "notes";
  std::ofstream(src / "nested" / "pravik") << "not this one";
  // -C makes tar look up the members in src and store their names as given, so "./pravik" keeps
  // its prefix. The archive comes back as bytes in memory.
  auto pack = [&](const std::string& name, const std::string& members) {
    const fs::path out = dir.path() / name;
    const std::string command =
        "tar -czf '" + out.string() + "' -C '" + src.string() + "' " + members + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(out);
  };
  const auto limit = std::size_t{1} << 20;
  EXPECT_EQ(*sp::extract_executable(pack("plain.tar.gz", "README pravik nested"), "pravik", limit),
            "#!/bin/sh\necho new\n");
  EXPECT_EQ(*sp::extract_executable(pack("dot.tar.gz", "./pravik"), "pravik", limit),
            "#!/bin/sh\necho new\n");
  // The first package holds only nested/pravik, which must not be taken for the executable. The
  // third is a valid package cut to 40 bytes, so the gzip header is right but the stream stops
  // early.
  const std::pair<std::string, std::string> failures[] = {
      {pack("none.tar.gz", "README nested"), "the package holds no pravik"},
      {"not gzip at all", "the package is not a complete gzip stream"},
      {pack("plain2.tar.gz", "pravik").substr(0, 40), "the package is not a complete gzip stream"},
  };
  for (const auto& [package, text] : failures) {
    auto got = sp::extract_executable(package, "pravik", limit);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), text);
  }
  // The limit counts the unpacked tar, not the executable: the script is 19 bytes, but a 512-byte
  // header, a 512-byte data block and 1024 bytes of end marker make at least 2048, above 1000.
  auto big = sp::extract_executable(pack("big.tar.gz", "pravik"), "pravik", 1000);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "the package unpacks to more than 1000 bytes");
}

TEST_F(WithFolder, ReplacingTheExecutableKeepsItsModeAndLeavesNoTemporary) {
  const fs::path exe = dir.path() / "pravik";
  std::ofstream(exe) << "old";
  // Mode 0750 is unlike what a new file gets by default, so a replacement that does not carry the
  // mode over is noticed.
  fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(sp::replace_executable(exe, "new program"));
  EXPECT_EQ(read_file(exe), "new program");
  EXPECT_EQ(fs::status(exe).permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(sp::replace_executable(dir.path() / "absent", "x"));
  EXPECT_FALSE(fs::exists(dir.path() / "absent"));
}

}  // namespace

#include "lib/crash.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <boost/stacktrace.hpp>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "lib/telemetry.hpp"

namespace pravik::crash {
namespace {

std::terminate_handler previous_terminate = nullptr;

constexpr std::array<int, 5> fatal_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, fatal_signals.size()> previous_actions{};

void on_terminate() {
  std::string message = "terminate called without an active exception";
  if (auto e = std::current_exception()) message = describe(e);
  report("<terminate>:0:0", message);
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void write_stderr(const char* text) {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;  // nothing more can be done about a failed write while dying
}

// Only async-signal-safe work here: a network send from a signal handler could deadlock on a lock
// the crashed thread holds, so signals are noted on stderr and handed on, not sent.
void on_fatal_signal(int sig, siginfo_t* info, void* ctx) {
  write_stderr("pravik: fatal signal ");
  write_stderr(sigabbrev_np(sig) != nullptr ? sigabbrev_np(sig) : "?");
  write_stderr("\n");
  for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
    if (fatal_signals[i] != sig) continue;
    const struct sigaction& prev = previous_actions[i];
    if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
      prev.sa_sigaction(sig, info, ctx);
      return;
    }
    if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler != nullptr) {
      prev.sa_handler(sig);
      return;
    }
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

std::string describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s != nullptr ? s : "<non-string panic payload>";
  } catch (...) {
    return "<non-string panic payload>";
  }
}

std::string location(std::source_location where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" +
         std::to_string(where.column());
}

void report(std::string_view location, std::string_view message) {
  std::ostringstream trace;
  trace << boost::stacktrace::stacktrace();
  telemetry::report_panic(location, message, trace.str());
}

void install_hooks() {
  previous_terminate = std::set_terminate(on_terminate);
  for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(fatal_signals[i], &action, &previous_actions[i]);
  }
}

}  // namespace pravik::crash

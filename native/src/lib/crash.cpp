#include "lib/crash.hpp"

// Before any other header: it declares __cxa_throw, which this file defines.
#include <cxxabi.h>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <boost/stacktrace/frame.hpp>
#include <boost/stacktrace/safe_dump_to.hpp>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <typeinfo>

#include "lib/telemetry.hpp"

namespace pravik::crash {
namespace {

using Address = boost::stacktrace::frame::native_frame_ptr_t;
constexpr std::size_t max_frames = 64;

// A backtrace as return addresses; terminated by a null entry when shorter than the array.
struct Frames {
  std::array<Address, max_frames + 1> addresses{};

  std::span<const Address> view() const {
    std::size_t n = 0;
    while (n < max_frames && addresses[n] != nullptr) ++n;
    return {addresses.data(), n};
  }
};

// The last throw of this thread. Filled by the __cxa_throw hook below, with no allocation.
struct ThrowRecord {
  const void* object = nullptr;
  const std::type_info* type = nullptr;
  Frames frames;
};
thread_local ThrowRecord last_throw;

void record_throw(const void* object, const std::type_info* type) {
  last_throw.object = object;
  last_throw.type = type;
  last_throw.frames.addresses.fill(nullptr);
  boost::stacktrace::safe_dump_to(last_throw.frames.addresses.data(),
                                  sizeof last_throw.frames.addresses);
}

Frames current_frames() {
  Frames frames;
  boost::stacktrace::safe_dump_to(frames.addresses.data(), sizeof frames.addresses);
  return frames;
}

// A return address points after its call, which may already be the next line (or, after a call
// that does not return, the next function): the byte before it is the call itself.
boost::stacktrace::frame call_site(Address address) {
  return boost::stacktrace::frame(static_cast<const char*>(address) - 1);
}

const void* program_base() {
  static const void* base = [] {
    Dl_info info{};
    return ::dladdr(reinterpret_cast<const void*>(&install_hooks), &info) != 0 ? info.dli_fbase
                                                                               : nullptr;
  }();
  return base;
}

// The program's own code: linked into the executable and compiled from a file of the repository
// (the build makes those paths relative; system headers, such as the run time's and the standard
// library's templates, keep their absolute paths). This module's own frames do not count.
std::optional<std::string> own_location(Address address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fbase != program_base()) return std::nullopt;
  const auto frame = call_site(address);
  const std::string file = frame.source_file();
  if (file.empty() || file.front() == '/' || file.starts_with("../") || file == __FILE__) {
    return std::nullopt;
  }
  return file + ":" + std::to_string(frame.source_line()) + ":0";
}

std::optional<std::string> first_own_location(std::span<const Address> frames) {
  for (Address address : frames) {
    if (auto where = own_location(address)) return where;
  }
  return std::nullopt;
}

std::string render(std::span<const Address> frames) {
  std::string out;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    out += (i < 10 ? " " : "") + std::to_string(i) + "# " +
           boost::stacktrace::to_string(call_site(frames[i])) + "\n";
  }
  return out;
}

// The frames of `e`'s throw, when it is the last one this thread recorded.
std::optional<Frames> throw_frames(const std::exception_ptr& e) {
  if (!e || last_throw.type == nullptr) return std::nullopt;
  const void* object = nullptr;
  const std::type_info* type = nullptr;
  try {
    std::rethrow_exception(e);  // the same object again; the hook sees no new throw
  } catch (const std::exception& ex) {
    object = dynamic_cast<const void*>(&ex);
  } catch (...) {
    type = abi::__cxa_current_exception_type();
  }
  const bool same = object != nullptr ? object == last_throw.object
                                      : type != nullptr && *type == *last_throw.type;
  if (!same) return std::nullopt;
  return last_throw.frames;
}

std::terminate_handler previous_terminate = nullptr;

constexpr std::array<int, 5> fatal_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, fatal_signals.size()> previous_actions{};

void on_terminate() {
  std::string message = "terminate called without an active exception";
  std::optional<Frames> frames;
  if (auto e = std::current_exception()) {
    message = describe(e);
    frames = throw_frames(e);
  }
  // Without a recorded throw the stack of the call to std::terminate is the best there is; for an
  // exception that nothing caught it still holds the throw.
  if (!frames) frames = current_frames();
  const auto where = first_own_location(frames->view());
  telemetry::report_panic(where ? *where : "<terminate>:0:0", message, render(frames->view()));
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
  const Frames frames = current_frames();
  telemetry::report_panic(location, message, render(frames.view()));
}

void report_exception(const std::exception_ptr& e, std::string_view command) {
  const auto frames = throw_frames(e);
  const auto where = frames ? first_own_location(frames->view()) : std::nullopt;
  std::string location = where ? *where : "<unknown>:0:0";
  if (!command.empty()) location += " in command " + std::string(command);
  const Frames trace = frames ? *frames : current_frames();
  telemetry::report_panic(location, describe(e), render(trace.view()));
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

// Every throw of the program passes here first (the executable's definition is found before the
// C++ run time's), records where it came from, and goes on as usual.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
  pravik::crash::record_throw(object, type);
  using Throw = void (*)(void*, std::type_info*, void (*)(void*));
  static const auto next = reinterpret_cast<Throw>(::dlsym(RTLD_NEXT, "__cxa_throw"));
  if (next == nullptr) std::abort();
  next(object, type, destroy);
  __builtin_unreachable();
}
}  // namespace __cxxabiv1

#pragma once
// Crash reports: an uncaught exception, std::terminate or a fatal signal is reported (telemetry
// waits for the send at most 1 s) and then handed to the handler that was installed before.
//
// Locations read "{file}:{line}:{column}", the file relative to the repository (the build maps
// source paths so), the column 0 where only a backtrace knows the place (its line tables carry no
// column). Every throw in the program records its backtrace on its thread, so an exception can be
// placed where it was thrown rather than where it was caught.
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace pravik::crash {

void install_hooks();

// The text of an exception: what() for std::exception, else "<non-string panic payload>".
std::string describe(const std::exception_ptr& e);

// "{file}:{line}:{column}" of the caller.
std::string location(std::source_location where = std::source_location::current());

// Reports one crash of the native side with the current thread's backtrace.
void report(std::string_view location, std::string_view message);

// Reports `e` as a crash where it was thrown: the location is the first frame of its throw's
// backtrace that lies in the program's own code (not the standard library, the run time or this
// module), and the backtrace is the throw's. A throw this thread did not record has the location
// "<unknown>:0:0" and the current backtrace. For a command, " in command {name}" follows the
// location.
void report_exception(const std::exception_ptr& e, std::string_view command = {});

}  // namespace pravik::crash

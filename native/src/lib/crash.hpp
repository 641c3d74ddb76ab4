#pragma once
// Crash reports: an uncaught exception, std::terminate or a fatal signal is reported (telemetry
// waits for the send at most 1 s) and then handed to the handler that was installed before.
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

}  // namespace pravik::crash

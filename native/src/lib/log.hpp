#pragma once
// Diagnostic lines on standard output and standard error, with a bracketed scope where there is
// one. Never log a token, a key or a URL carrying one.
#include <atomic>
#include <string_view>

namespace pravik::log {

void info(std::string_view scope, std::string_view text);   // stdout
void error(std::string_view scope, std::string_view text);  // stderr

// The page's "lcu" debug channel; no behaviour depends on it yet.
std::atomic<bool>& lcu_debug();

}  // namespace pravik::log

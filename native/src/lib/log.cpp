#include "lib/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace pravik::log {
namespace {

void line(std::FILE* out, std::string_view scope, std::string_view text) {
  std::string s;
  if (!scope.empty()) {
    s += '[';
    s += scope;
    s += "] ";
  }
  s += text;
  s += '\n';
  // One write per line, so lines of different threads never interleave.
  std::fwrite(s.data(), 1, s.size(), out);
  std::fflush(out);
}

}  // namespace

void info(std::string_view scope, std::string_view text) {
  line(stdout, scope, text);
}
void error(std::string_view scope, std::string_view text) {
  line(stderr, scope, text);
}

std::atomic<bool>& lcu_debug() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace pravik::log

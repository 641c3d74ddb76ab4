/*
 * Decides whether a text is an https origin by cutting it from the left: the lower-case scheme,
 * then the host, then the rest, which must be empty or a colon and a port. Nothing is normalised
 * or resolved, and the first piece that fails ends the check.
 */
#include "common/origin.hpp"

#include <arpa/inet.h>

#include <string>

namespace pravik {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// inet_pton needs a terminated string, hence the copy; 16 bytes hold an IPv6 address, the larger
// of the two families.
bool is_ip_literal(std::string_view text, int family) {
  unsigned char buffer[16];
  return ::inet_pton(family, std::string(text).c_str(), buffer) == 1;
}

// Labels of 1 to 63 letters, digits and hyphens, no hyphen at either end, 253 characters in all.
// A name made only of digits and dots must be an IPv4 literal.
bool is_host_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  bool numeric = true;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    const std::string_view label =
        host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (char c : label) {
      if (!is_letter(c) && !is_digit(c) && c != '-') return false;
      if (!is_digit(c)) numeric = false;
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // "1.2.3" holds only digits and dots and is refused, as inet_pton wants four parts; "1.2.3.a"
  // has a letter and passes as a name.
  return !numeric || is_ip_literal(host, AF_INET);
}

bool is_port(std::string_view text) {
  // Five digits at most keep the value at or below 99999, so the sum cannot overflow.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (!is_digit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

bool is_https_origin(std::string_view text) {
  constexpr std::string_view scheme = "https://";
  if (!text.starts_with(scheme)) return false;
  std::string_view rest = text.substr(scheme.size());

  std::string_view host;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return false;
    if (!is_ip_literal(rest.substr(1, close - 1), AF_INET6)) return false;
    // The brackets stay in the host: "[::1]:8443" gives "[::1]" and leaves ":8443" for the port
    // check.
    host = rest.substr(0, close + 1);
  } else {
    host = rest.substr(0, rest.find(':'));
    if (!is_host_name(host)) return false;
  }
  rest.remove_prefix(host.size());
  if (rest.empty()) return true;
  return rest.front() == ':' && is_port(rest.substr(1));
}

}  // namespace pravik

/*
 * Answers whether a caller may run a command and whether a URL may be opened, both from the one
 * grant that a Permissions object holds. Window labels and URLs go through glob_match, while
 * command names must be equal. Both checks refuse unless something in the grant matches, so an
 * empty grant allows nothing.
 */
#include "shell/permissions.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace pravik::shell {

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point: linear in practice, never recursive.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // The star is tested before the literal comparison, so that a "*" in the text cannot use up
    // the pattern's star as a plain character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and retries. With "*ab" on "aab", the "b" fails
      // against the second "a", so matching resumes at index 1 and succeeds. Earlier stars need no
      // retry, as their shortest match leaves the most text.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Result<void> Permissions::check_command(const Caller& caller, std::string_view command) const {
  // The explicit test for an empty pattern matters because glob_match("", "") is true, which would
  // let in a window with an empty label.
  const bool granted =
      caller.own_origin && !grant_.window_pattern.empty() &&
      glob_match(grant_.window_pattern, caller.window_label) &&
      std::find(grant_.commands.begin(), grant_.commands.end(), command) != grant_.commands.end();
  if (!granted) return fail("command " + std::string(command) + " not allowed");
  return {};
}

Result<void> Permissions::check_url(std::string_view url) const {
  const auto colon = url.find(':');
  // Without a colon the scheme is empty, and the URL is refused below whatever the patterns say,
  // even "*".
  std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string normalised = scheme + std::string(url.substr(scheme.size()));
  // A scheme must be a scheme: letters first, then letters, digits, "+", "-", ".".
  bool valid = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0]));
  for (char c : scheme) {
    valid =
        valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
  }
  if (valid) {
    for (const auto& pattern : grant_.url_scope) {
      if (glob_match(pattern, normalised)) return {};
    }
  }
  return fail("url not allowed by the opener scope: " +
              (valid ? scheme : std::string("(no scheme)")));
}

}  // namespace pravik::shell

/*
 * Parses version text strictly and orders the results. parse_semver peels the text from the right,
 * first the build part, then the pre-release, and what is left must be three numbers. compare
 * relies on the parser's rules, above all that numeric identifiers have no leading zeros, so a
 * SemVer filled in by hand must keep them too.
 */
#include "shell/plugins/semver.hpp"

#include <charconv>

namespace pravik::shell::plugins {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return !s.empty();
}

// A numeric part: digits without a leading zero.
std::optional<std::uint64_t> number(std::string_view s) {
  // "0" passes but "01" and "" do not.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars reports overflow here, so a number above 18446744073709551615 is refused rather
  // than wrapped.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  // Empty parts are kept, so "1..2" gives three and an empty text gives one; the callers then
  // refuse the empty ones.
  for (;;) {
    const auto at = s.find(by);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

bool identifier_chars(std::string_view s) {
  for (char c : s) {
    if (!(is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) {
      return false;
    }
  }
  return !s.empty();
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  // The build part goes first because it may contain a "-": in "1.0.0+a-b" the dash must not start
  // a pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    const auto build = text.substr(plus + 1);
    for (auto part : split(build, '.')) {
      if (!identifier_chars(part)) return std::nullopt;
    }
    v.build = std::string(build);
    text = text.substr(0, plus);
  }
  // Only the first dash separates; later ones belong to the identifiers, so "1.0.0-x-y" has the
  // single identifier "x-y".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto part : split(text.substr(dash + 1), '.')) {
      if (!identifier_chars(part)) return std::nullopt;
      // number also fails on overflow, so a numeric identifier too large for 64 bits is refused as
      // well.
      if (all_digits(part) && !number(part)) return std::nullopt;  // leading zero
      v.pre_release.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // true orders above false, so the version without a pre-release is the greater: 1.0.0 comes
    // after 1.0.0-rc. Two plain versions are equal here, whatever their build parts.
    return a.pre_release.empty() <=> b.pre_release.empty();
  }
  for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i) {
    const auto& x = a.pre_release[i];
    const auto& y = b.pre_release[i];
    const bool x_num = all_digits(x), y_num = all_digits(y);
    // "9" against "10" is settled by length, 1 below 2, where plain text order would put "10"
    // first.
    if (x_num && y_num) {
      // Equal-length digit runs without leading zeros compare as numbers by length, then text.
      if (auto c = x.size() <=> y.size(); c != 0) return c;
      if (auto c = x <=> y; c != 0) return c;
    } else if (x_num != y_num) {
      // Just one of the two is numeric, and that one ranks lower: "1" comes before "alpha".
      return x_num ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // All shared identifiers are equal, so the longer list wins: "alpha" comes before "alpha.1".
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace pravik::shell::plugins

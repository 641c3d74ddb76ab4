#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build parts) and their precedence.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravik::shell::plugins {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::string build;                     // carries no precedence
};

// Nothing unless the whole text is one version.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: numbers first, then a version with a pre-release part below the same without one,
// pre-release identifiers compared one by one (numeric ones as numbers, below alphanumeric ones).
std::strong_ordering compare(const SemVer& a, const SemVer& b);

}  // namespace pravik::shell::plugins

#include "commands/riot/redact.hpp"

namespace pravik::riot {
namespace {

constexpr std::string_view redacted = "<redacted>";

// An encoded value holds none of these, so a match between them is a whole segment or value.
bool opens(char c) {
  return c == '/' || c == '=';
}
bool closes(char c) {
  return c == '/' || c == '?' || c == '&' || c == '#' || c == ')' || c == ' ';
}

void redact_one(std::string& text, std::string_view value) {
  for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at)) {
    const std::size_t end = at + value.size();
    const bool whole = at > 0 && opens(text[at - 1]) && (end == text.size() || closes(text[end]));
    if (!whole) {
      ++at;
      continue;
    }
    text.replace(at, value.size(), redacted);
    at += redacted.size();
  }
}

}  // namespace

std::string redact_values(std::string_view text, std::span<const std::string> values) {
  std::string out(text);
  for (const auto& value : values) {
    if (!value.empty()) redact_one(out, value);
  }
  return out;
}

}  // namespace pravik::riot

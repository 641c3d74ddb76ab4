#pragma once
// The copy of an error text that goes to telemetry, without the player: a transport error names
// the full URL, and a lookup's URL holds the player's name or puuid.
#include <span>
#include <string>
#include <string_view>

namespace pravik::riot {

// Every path segment or query value in `text` that equals one of `values` (in the encoded form
// in which they were sent) becomes "<redacted>"; everything else stays as it is.
std::string redact_values(std::string_view text, std::span<const std::string> values);

}  // namespace pravik::riot

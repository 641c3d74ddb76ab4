#pragma once
// A 64-bit fingerprint of a rune page's content (styles and perk ids, not the name), so that an
// apply can tell whether the page it last wrote already holds it.
#include <cstdint>

#include "commands/perks/perk_records.hpp"
#include "common/result.hpp"

namespace pravik::perks {

// SipHash-1-3 under the all-zero key over: primaryStyleId and subStyleId as 4 bytes each, the
// number of perk ids as 8 bytes, then each perk id as 4 bytes; all little-endian. Fails only when
// the cryptography library cannot compute it.
Result<std::uint64_t> content_hash(const ApplyRunePageArgs& page);

}  // namespace pravik::perks

#pragma once
// The strict value parser behind parse_strict and Cursor::value (not for other modules).
#include <boost/json/value.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace pravik::json::detail {

struct PrefixParse {
  std::size_t used = 0;  // bytes taken, whitespace after the value included
  std::size_t stop = 0;  // on failure: where the read stopped
  std::string reason;    // empty on success
};

enum class Repeats { refused, last_kept };

// Parses the one value at the front of `text`, at most `depth` levels deep; what follows the
// value and its whitespace is left for the caller. A key given twice in one object is refused,
// or keeps its later value. The value and the parse's own scratch memory come from `storage`.
PrefixParse parse_prefix(std::string_view text, std::size_t depth, boost::json::value& out,
                         Repeats repeats = Repeats::refused,
                         const boost::json::storage_ptr& storage = {});

// "{reason} at line {} column {}" for a read of `text` that stopped after `stop` bytes.
std::string with_position(std::string_view reason, std::string_view text, std::size_t stop);

}  // namespace pravik::json::detail

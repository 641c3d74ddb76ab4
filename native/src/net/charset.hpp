// Text of a response body: the charset named by its Content-Type, decoded to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace pravik::net {

// The charset parameter of a Content-Type value, lower-cased and unquoted; empty when none.
std::string charset_of(std::string_view content_type);

// The bytes decoded from the charset to UTF-8 (glibc's iconv). No charset, UTF-8, or a charset
// iconv does not know: read as UTF-8. Invalid sequences become U+FFFD; decoding never fails.
std::string decode_text(std::string_view bytes, std::string_view charset);

}  // namespace pravik::net

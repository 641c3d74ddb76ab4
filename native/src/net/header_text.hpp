#pragma once
// What may stand in an HTTP header, and the Basic credentials text; shared by the HTTP and the
// WebSocket clients so neither can be talked into sending a split header.
#include <string>
#include <string_view>

namespace pravik::net {

// An RFC 9110 token: what a header name may be.
bool is_header_name(std::string_view s);
// No CR, LF or NUL: a value that cannot end its header early.
bool is_header_value(std::string_view s);

// RFC 4648 Base64, standard alphabet with padding, no line breaks.
std::string base64_encode(std::string_view bytes);

// "Basic " + Base64 of "user:password".
std::string basic_authorization(std::string_view user, std::string_view password);

}  // namespace pravik::net

/*
 * Checks header names and values character by character, and builds Basic credentials with
 * OpenSSL's Base64 encoder. The checks only return a verdict and change nothing.
 */
#include "net/header_text.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

namespace pravik::net {

bool is_header_name(std::string_view s) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
  });
}

bool is_header_value(std::string_view s) {
  // An empty value passes, whereas an empty name is refused.
  return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == 0; });
}

std::string base64_encode(std::string_view bytes) {
  // Every started group of three bytes takes four characters: 5 bytes give 4 * (7 / 3) = 8.
  // EVP_EncodeBlock also writes a NUL, which lands on the string's own terminator and is not
  // counted in n.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string basic_authorization(std::string_view user, std::string_view password) {
  std::string credentials(user);
  credentials += ':';
  credentials += password;
  return "Basic " + base64_encode(credentials);
}

}  // namespace pravik::net

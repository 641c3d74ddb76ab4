#pragma once
// Minisign signatures: the public-key file, the signature file, and their check with libsodium
// (Ed25519 over the data, or over its BLAKE2b-512 hash in the prehashed "ED" form, and the global
// signature that binds the trusted comment).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace pravik::shell::plugins::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The Base64 text of a public-key file (its comment line, then the key line).
Result<PublicKey> parse_public_key(std::string_view base64_file);

// The key id as minisign prints it: the little-endian number in upper-case hexadecimal.
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

// Checks `data` against a signature file's text; the failure says which check failed.
Result<void> verify(const PublicKey& key, std::string_view signature_file, std::string_view data);

// Standard Base64 with padding, the whole text; nothing else is accepted.
Result<std::string> decode_base64(std::string_view text);

}  // namespace pravik::shell::plugins::minisign

/*
 * Parses minisign keys and signature files and checks data against them with libsodium. A key goes
 * through parse_public_key, which undoes two layers of Base64, and is then handed to verify, which
 * takes the signature file as plain text. verify first settles the file's form, the algorithm and
 * the key id, then checks the signature over the data, and last the global one over the trusted
 * comment. Each step returns at its first failure, so success means that both signatures matched.
 */
#include "shell/plugins/minisign.hpp"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace pravik::shell::plugins::minisign {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  // Runs once, on first use, and the outcome is kept, so a failed start is not tried again.
  static const bool ready = sodium_init() >= 0;  // 1 means already initialised
  return ready;
}

// Lines without their "\n" (and a "\r" before it); a final line end is optional.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // "a\n" gives one line and "a\n\n" gives two, the second empty, so an extra blank line at the
  // end changes the counts that the callers test.
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return fail("the signature library cannot start");
  // Room for the decoded bytes, rounded up: 56 characters reserve 45 bytes, of which a 42-byte key
  // record uses 42. The string is cut to the real length afterwards.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium may report success after stopping at a foreign character;
  // comparing it with the end of the text is what refuses trailing matter.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return fail("not Base64");
  }
  out.resize(length);
  return out;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  std::string text;
  // Walks from the last byte to the first because the id is stored little-endian: bytes 0A 00 00
  // 00 00 00 00 01 give "010000000000000A". Two digits per byte keep the inner zeros.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", *it);
    text += hex;
  }
  return text;
}

Result<PublicKey> parse_public_key(std::string_view base64_file) {
  constexpr std::string_view problem = "not a minisign public key";
  auto file = decode_base64(base64_file);
  if (!file) return fail(std::string(problem));
  // The lines are views into the decoded file, which must therefore stay alive while they are
  // used.
  const auto lines = lines_of(*file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) return fail(std::string(problem));
  auto raw = decode_base64(lines[1]);
  // The record is a two-byte algorithm tag, the 8-byte key id and the 32-byte Ed25519 key, hence
  // the offsets 2 and 10 below. The tag is "Ed" even for keys whose signatures use the prehashed
  // "ED" form.
  if (!raw || raw->size() != 2 + 8 + 32 || !raw->starts_with("Ed")) {
    return fail(std::string(problem));
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<void> verify(const PublicKey& key, std::string_view signature_file, std::string_view data) {
  // Tested here as well as in decode_base64, so that a library that cannot start is not reported
  // as a malformed signature line.
  if (!sodium_ready()) return fail("the signature library cannot start");
  const auto lines = lines_of(signature_file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return fail("malformed signature file");
  }
  auto signature = decode_base64(lines[1]);
  // Same layout as the key record, with a 64-byte signature in place of the key: 74 bytes in all.
  if (!signature || signature->size() != 2 + 8 + crypto_sign_BYTES) {
    return fail("malformed signature line");
  }
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return fail("malformed global signature");

  const std::string_view algorithm(signature->data(), 2);
  const bool prehashed = algorithm == "ED";
  if (!prehashed && algorithm != "Ed") return fail("unknown signature algorithm");
  std::array<std::uint8_t, 8> signed_by{};
  std::memcpy(signed_by.data(), signature->data() + 2, 8);
  // Compared before any signature check, so that a wrong key gets an error naming both ids instead
  // of a plain mismatch.
  if (signed_by != key.key_id) {
    return fail("signed by another key (key id " + key_id_text(signed_by) + ", expected " +
                key_id_text(key.key_id) + ")");
  }

  const std::string_view sig(signature->data() + 10, crypto_sign_BYTES);
  std::string digest;
  std::string_view message = data;
  if (prehashed) {
    digest.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(), bytes(data),
                       data.size(), nullptr, 0);
    // message now views digest, which is declared outside this block so that it outlives the check
    // below.
    message = digest;
  }
  if (crypto_sign_verify_detached(bytes(sig), bytes(message), message.size(), key.key.data()) !=
      0) {
    return fail("the file does not match its signature");
  }
  // The global signature covers the signature and the trusted comment together.
  std::string bound(sig);
  // The signed text is the 64 raw signature bytes followed by the comment without its prefix or
  // line end; the tag and key id are left out.
  bound += lines[2].substr(kTrusted.size());
  if (crypto_sign_verify_detached(bytes(*global), bytes(bound), bound.size(), key.key.data()) !=
      0) {
    return fail("the trusted comment does not match its signature");
  }
  return {};
}

}  // namespace pravik::shell::plugins::minisign

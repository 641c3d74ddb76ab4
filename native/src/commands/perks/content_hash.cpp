/*
 * Lays the page's numbers out as one byte string, runs OpenSSL's SipHash over it and folds the
 * eight result bytes into an integer. The byte order is fixed by hand at both ends, so the
 * machine's own order does not affect the hash.
 */
#include "commands/perks/content_hash.hpp"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <string>
#include <type_traits>
#include <vector>

namespace pravik::perks {
namespace {

// Going through the unsigned type gives negative values their two's complement bytes. The 32-bit
// value 8005 (0x1F45) is appended as 45 1F 00 00.
template <class T>
void append_le(std::vector<unsigned char>& out, T value) {
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out.push_back(static_cast<unsigned char>(bits & 0xffu));
    bits = static_cast<std::make_unsigned_t<T>>(bits >> 8);
  }
}

// Takes the oldest queued error and drops the rest, so that they do not turn up in a later failure
// on this thread.
std::string openssl_reason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  std::array<char, 256> text{};
  ERR_error_string_n(code, text.data(), text.size());
  return text.data();
}

}  // namespace

Result<std::uint64_t> content_hash(const ApplyRunePageArgs& page) {
  std::vector<unsigned char> bytes;
  // 4 + 4 + 8 bytes come before the ids; nine ids make 52 bytes in all.
  bytes.reserve(16 + 4 * page.selected_perk_ids.size());
  append_le(bytes, page.primary_style_id);
  append_le(bytes, page.sub_style_id);
  append_le(bytes, static_cast<std::uint64_t>(page.selected_perk_ids.size()));
  for (const std::int32_t id : page.selected_perk_ids) append_le(bytes, id);

  static constexpr std::array<unsigned char, 16> key{};
  // params keeps pointers to these three locals, so they must outlive the call below; size must
  // equal the length of out.
  std::size_t size = 8;
  unsigned int c_rounds = 1;
  unsigned int d_rounds = 3;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
      OSSL_PARAM_construct_end(),
  };
  std::array<unsigned char, 8> out{};
  std::size_t written = 0;
  if (EVP_Q_mac(nullptr, "SIPHASH", nullptr, nullptr, params, key.data(), key.size(), bytes.data(),
                bytes.size(), out.data(), out.size(), &written) == nullptr ||
      written != out.size()) {
    return fail("rune page hash failed: " + openssl_reason());
  }
  std::uint64_t hash = 0;
  // Runs from the last byte to the first, so out[0] ends up lowest: 01 02 followed by zeros gives
  // 0x0201.
  for (std::size_t i = out.size(); i-- > 0;) hash = (hash << 8) | out[i];
  return hash;
}

}  // namespace pravik::perks

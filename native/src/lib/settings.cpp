/*
 * Finds a value for each start-up setting when a Settings object is loaded, and judges its form
 * only when get() is asked for it. load() tries the environment, the JSON settings file and the
 * built-in values in that order and keeps the first usable answer in values_; load_default()
 * supplies the process's own sources. get() hands the stored text to check_form(), which chooses
 * the check by setting. A malformed value is therefore kept rather than replaced from a lower
 * source, and becomes an error on use.
 */
#include "lib/settings.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>

#include "common/local_file.hpp"
#include "common/origin.hpp"
#include "json/strict.hpp"

namespace pravik::settings {
namespace {

bool is_lower_hex(std::string_view s) {
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Padding may stand only at the end: after a '=' any other character refuses the text, so "QUI="
// passes and "QU=I" does not. An empty text passes, so the caller must check the length itself.
bool is_base64(std::string_view s) {
  std::size_t padding = 0;
  for (char c : s) {
    if (c == '=') {
      ++padding;
    } else if (padding > 0 || !(is_alnum(c) || c == '+' || c == '/')) {
      return false;
    }
  }
  return padding <= 2 && s.size() % 4 == 0;
}

std::optional<std::string> check_origin(std::string_view v) {
  if (is_https_origin(v)) return std::nullopt;
  return "expected an https origin (scheme, host, optional port; no path or trailing slash)";
}

// The client link trusts every certificate the setting holds, so it must hold exactly one: every
// PEM block is read, and a block that is not a whole certificate refuses the value.
std::optional<std::string> check_one_certificate(std::string_view pem) {
  const std::string expected = "expected exactly one certificate in PEM form";
  // BIO_new_mem_buf takes the length as an int and reads a negative one as "use strlen", so a
  // larger size must be refused before the cast.
  if (pem.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return expected;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  if (!bio) return expected;
  // The end of the input is told from damage by the last queued error, so errors left by earlier
  // OpenSSL calls on this thread must go first.
  ERR_clear_error();
  int certificates = 0;
  std::optional<std::string> problem;
  while (!problem) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) {
      // PEM_read_bio fails both at the end and on a broken block. Only "no start line" means that
      // no further block begins: after one good certificate the loop ends here with certificates
      // at 1 and no problem set.
      const unsigned long error = ERR_peek_last_error();
      const bool at_end =
          ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE;
      if (!at_end) problem = expected + ", found a damaged block";
      break;
    }
    if (std::string_view(name) != PEM_STRING_X509) {
      problem = expected + ", found another kind of block";
    } else {
      const unsigned char* cursor = data;
      // d2i_X509 moves cursor past what it parsed. data itself must stay put for the free below,
      // and a cursor short of data + length reveals extra bytes after the certificate.
      X509* certificate = d2i_X509(nullptr, &cursor, length);
      if (certificate == nullptr || cursor != data + length) {
        problem = "the certificate cannot be read";
      }
      X509_free(certificate);
      ++certificates;
    }
    // A successful read hands these three buffers to the caller, so they are freed in each round,
    // even when the block was refused.
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
  }
  ERR_clear_error();
  if (problem) return problem;
  if (certificates != 1) return expected + ", found " + std::to_string(certificates);
  return std::nullopt;
}

}  // namespace

std::string_view name_text(Name name) {
  switch (name) {
    case Name::proxy_base_url:
      return "PROXY_BASE_URL";
    case Name::proxy_api_key:
      return "PROXY_API_KEY";
    case Name::stats_base_url:
      return "STATS_BASE_URL";
    case Name::stats_api_key:
      return "STATS_API_KEY";
    case Name::analytics_host:
      return "ANALYTICS_HOST";
    case Name::analytics_project_key:
      return "ANALYTICS_PROJECT_KEY";
    case Name::lcu_root_cert:
      return "LCU_ROOT_CERT";
    case Name::update_host:
      return "UPDATE_HOST";
    case Name::update_public_key:
      return "UPDATE_PUBLIC_KEY";
  }
  return "";
}

std::optional<std::string> check_form(Name name, std::string_view v) {
  switch (name) {
    case Name::proxy_base_url:
    case Name::stats_base_url:
    case Name::analytics_host:
    case Name::update_host:
      return check_origin(v);
    case Name::proxy_api_key:
    case Name::stats_api_key:
      if (v.size() != 64 || !is_lower_hex(v)) return "expected 64 lowercase hexadecimal characters";
      return std::nullopt;
    case Name::update_public_key:
      // The updater reads the key itself; here only the outer form of the key file's text.
      if (v.size() != 152 || !is_base64(v)) {
        return "expected the 152-character Base64 text of a minisign public key file";
      }
      return std::nullopt;
    case Name::analytics_project_key: {
      // The 4 prefix characters and 44 others make 48. The loop starts at 4 because is_alnum would
      // refuse the prefix's underscore.
      bool ok = v.size() == 48 && v.starts_with("phc_");
      for (std::size_t i = 4; ok && i < v.size(); ++i) ok = is_alnum(v[i]);
      if (!ok) return "expected \"phc_\" followed by 44 letters and digits";
      return std::nullopt;
    }
    case Name::lcu_root_cert:
      return check_one_certificate(v);
  }
  return "unknown setting";
}

Settings Settings::load(const Lookup& env, const std::filesystem::path& file,
                        const Lookup& built_in) {
  // The file is optional; a damaged one is skipped whole, so no half-read value is ever used.
  std::optional<json::bj::object> from_file;
  auto text = local_file::read_regular(file, max_file_bytes);
  if (!text) {
    std::cerr << "[settings] ignoring " << file.string() << ": the file " << text.error() << "\n";
  } else if (*text) {
    auto doc = json::parse_strict(**text);
    if (!doc) {
      std::cerr << "[settings] ignoring " << file.string() << ": " << doc.error() << "\n";
    } else if (!doc->is_object()) {
      std::cerr << "[settings] ignoring " << file.string() << ": expected a JSON object\n";
    } else {
      from_file = std::move(doc->get_object());
    }
  }

  Settings s;
  // Slot i belongs to all_names[i], while get() indexes by the enum's own number; the two agree
  // only while all_names keeps the enum's order.
  for (std::size_t i = 0; i < all_names.size(); ++i) {
    std::string_view name = name_text(all_names[i]);
    // An empty environment variable counts as unset, so the file is asked next; a file value that
    // is not a string is passed over likewise.
    if (auto v = env(name); v && !v->empty()) {
      s.values_[i] = std::move(*v);
    } else if (const json::bj::value* fv = from_file ? from_file->if_contains(name) : nullptr;
               fv != nullptr && fv->is_string()) {
      s.values_[i] = std::string(fv->get_string());
    } else if (auto b = built_in(name); b && !b->empty()) {
      s.values_[i] = std::move(*b);
    }
  }
  return s;
}

Settings Settings::load_default(const std::optional<std::filesystem::path>& data_dir) {
  Lookup env = [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminating null, which a string_view does not promise, hence the copy.
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
  std::filesystem::path file = data_dir ? *data_dir / file_name : std::filesystem::path{};
  return load(env, file, built_in_value);
}

Result<std::string> Settings::get(Name name) const {
  const auto& v = values_[static_cast<std::size_t>(name)];
  std::string label(name_text(name));
  if (!v) return fail("setting " + label + " is missing");
  if (auto problem = check_form(name, *v)) {
    return fail("setting " + label + " is malformed: " + *problem);
  }
  return *v;
}

}  // namespace pravik::settings

/*
 * Stops a fuzz run when a property breaks and gives the targets helpers for their input and files.
 * A failed check ends in broken, which prints and aborts; scratch_folder reports its own failure
 * that way too. The two text helpers scan raw bytes and parse no JSON.
 */
#include "support/check.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace pravik::fuzz {

void broken(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()),
               property.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

std::vector<std::string_view> split_records(std::string_view input) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t rs = input.find('\x1e', start);
    const std::string_view part = input.substr(start, rs - start);
    // An empty first part is dropped and later empty ones are kept: "\x1eA\x1e" gives "A" and "",
    // and empty input gives no texts.
    if (!part.empty() || start > 0) out.push_back(part);
    if (rs == std::string_view::npos) return out;
    start = rs + 1;
  }
}

bool has_huge_exponent(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != 'e' && text[i] != 'E') continue;
    if (i == 0 || text[i - 1] < '0' || text[i - 1] > '9') continue;
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    while (k < text.size() && text[k] == '0') ++k;
    std::size_t digits = 0;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++digits, ++k;
    // Leading zeros were skipped, so 1e0000000012 counts two digits and 1e1000000000 counts ten.
    // Digits inside a JSON string count too.
    if (digits >= 10) return true;
  }
  return false;
}

std::filesystem::path scratch_folder(std::string_view purpose) {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp)
                        : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
  const std::string prefix = "pravik-fuzz-" + std::string(purpose) + "-";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const int owner = std::atoi(name.c_str() + prefix.size());
    // Signal 0 sends nothing and only tests the process id taken from the folder's name. ESRCH
    // means no such process exists, so the folder of a running one stays.
    if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
  }
  const fs::path dir = base / (prefix + std::to_string(::getpid()));
  fs::create_directories(dir, ec);
  check(!ec, "the scratch folder is made", [&] { return dir.string() + ": " + ec.message(); });
  return dir;
}

}  // namespace pravik::fuzz

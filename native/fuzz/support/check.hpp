#pragma once
// What the fuzz targets share: a property that does not hold stops the run like a crash, so
// libFuzzer keeps the input that broke it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pravik::fuzz {

// Prints the property and the detail on standard error, then aborts.
[[noreturn]] void broken(std::string_view property, std::string_view detail = {});

inline void check(bool holds, std::string_view property) {
  if (!holds) broken(property);
}

// The detail is built only when the property does not hold: `[&] { return text; }`.
template <class Detail>
void check(bool holds, std::string_view property, Detail&& detail) {
  if (!holds) broken(property, std::string(detail()));
}

// The texts of a JSON text sequence (RFC 7464): each one follows a record separator (0x1E). Bytes
// before the first separator are a text of their own when there are any.
std::vector<std::string_view> split_records(std::string_view input);

// Whether the text holds a number exponent of ten or more significant digits anywhere. Boost.JSON
// refuses every such number as out of range, also one that is zero (0e9999999999) or would
// underflow to zero; the record reader reads those as zero. No document carries them.
bool has_huge_exponent(std::string_view text);

// A folder of this process's own for the files a target writes, on a memory file system where
// there is one, unless TMPDIR names another place. libFuzzer ends without running exit handlers,
// so each new folder first removes those of runs that have ended.
std::filesystem::path scratch_folder(std::string_view purpose);

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace pravik::fuzz

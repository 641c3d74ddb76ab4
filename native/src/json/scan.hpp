#pragma once
// Strict JSON read as a stream of values, without building a value tree: for documents read on a
// hot path of which only a few members matter, such as the frames of an event socket. A scan
// accepts exactly the texts that parse_strict accepts, and refuses the others with its reason.
//
//   struct Count { bool begin_object() { ... } ... };  // a ScanHandler
//   json::Scanner scanner;              // keeps its scratch memory from one scan to the next
//   Result<void> ok = scanner.scan(text, handler);    // defined in json/scan_impl.hpp
//
// The handler sees every value in document order, containers as begin and end, each member's key
// just before its value, except what it declines: a member whose key() answered false, or a
// container whose begin answered false (its end does not come either). Declined values are read
// and checked all the same. A failure may come after part of the document was handed out.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/result.hpp"
#include "json/strict.hpp"

namespace pravik::json {

// Texts come with escapes decoded and are valid during the call only. integer() takes a number
// without fraction or exponent within the signed 64-bit range; other_number() every other number.
template <class H>
concept ScanHandler = requires(H& h, std::string_view text, std::int64_t i, bool b) {
  { h.begin_object() } -> std::same_as<bool>;
  h.end_object();
  { h.begin_array() } -> std::same_as<bool>;
  h.end_array();
  { h.key(text) } -> std::same_as<bool>;
  h.string(text);
  h.integer(i);
  h.other_number();
  h.boolean(b);
  h.null();
};

namespace detail {
class ScanScratch;
// The reason of a refused text, as parse_strict gives it.
Error scan_refusal(std::string_view text, Position position);
}  // namespace detail

class Scanner {
 public:
  Scanner();
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  template <ScanHandler H>
  Result<void> scan(std::string_view text, H& handler, Position position = Position::shown);

 private:
  std::unique_ptr<detail::ScanScratch> scratch_;
};

}  // namespace pravik::json

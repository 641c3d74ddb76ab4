#include "json/scan.hpp"

#include "json/scan_impl.hpp"

namespace pravik::json {

namespace detail {

// A refusal is rare: the tree parser states the reason exactly as everywhere else.
Error scan_refusal(std::string_view text, Position position) {
  auto doc = parse_strict(text, position);
  if (!doc) return std::move(doc).take_error();
  return Error{"scan refused a document the parser accepts"};  // not reached: both refuse alike
}

}  // namespace detail

Scanner::Scanner() : scratch_(std::make_unique<detail::ScanScratch>()) {}
Scanner::~Scanner() = default;

}  // namespace pravik::json

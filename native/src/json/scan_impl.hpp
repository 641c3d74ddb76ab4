#pragma once
// The template behind json::Scanner::scan (json/scan.hpp). Included only where a scan runs: it
// brings the JSON library's whole parser.
#include <bit>
#include <boost/json/basic_parser_impl.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <unordered_set>
#include <vector>

#include "json/scan.hpp"

namespace pravik::json {

namespace detail {

namespace bj = boost::json;

// A cheap fingerprint of a key: its length and its first and last bytes, mixed. Equal keys have
// equal fingerprints; unequal ones seldom do, and then their texts tell.
inline std::uint64_t fingerprint(std::string_view key) {
  const char* p = key.data();
  const std::size_t n = key.size();
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  if (n >= 8) {
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    head = a;
    tail = b;
  } else if (n > 0) {
    head = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
           static_cast<unsigned char>(p[n - 1]) << 16;
  }
  const std::uint64_t mixed = (head ^ std::rotl(tail, 29) ^ n) * 0x9E3779B97F4A7C15ull;
  return mixed ^ (mixed >> 29);
}

class ScanScratch {
 public:
  // The keys of every object still open. A key whose bit in its object's filter is clear is new;
  // otherwise it is compared with the keys of its object before it by fingerprint, and by text
  // where those agree. Only an object with very many members gets an index, so that no document
  // costs time growing with the square of an object's size.
  struct Open {
    std::size_t first_key;
    std::size_t first_copy;
    std::uint64_t filter;  // a bit for each fingerprint's top six bits seen
    std::unique_ptr<std::unordered_set<std::string_view>> index;
  };
  static constexpr std::size_t indexed_from = 64;

  struct Key {
    const char* data;
    std::size_t size;
    std::uint64_t print;
    std::string_view text() const { return {data, size}; }
  };
  std::string_view input;
  std::vector<Open> open;
  std::vector<Key> keys;
  std::list<std::string> copies;  // keys that are not views of the input; growing moves none
  std::size_t copy_count = 0;
  std::string key;     // a key that arrived in parts
  std::string text;    // a string that arrived in parts
  std::string number;  // the text of a number that arrived in parts

  void reset(std::string_view text_in) {
    input = text_in;
    open.clear();
    keys.clear();
    key.clear();
    text.clear();
    number.clear();
    drop_copies(0);
  }

  void drop_copies(std::size_t keep) {
    while (copy_count > keep) {
      copies.pop_back();
      --copy_count;
    }
  }

  bool in_input(std::string_view k) const {
    const auto begin = reinterpret_cast<std::uintptr_t>(input.data());
    const auto at = reinterpret_cast<std::uintptr_t>(k.data());
    return at >= begin && at - begin <= input.size() && k.size() <= input.size() - (at - begin);
  }

  void open_object() { open.push_back(Open{keys.size(), copy_count, 0, nullptr}); }

  void close_object() {
    keys.resize(open.back().first_key);
    drop_copies(open.back().first_copy);
    open.pop_back();
  }

  // False when the innermost open object has the key already. Most keys take the first branch.
  bool insert(std::string_view k) {
    Open& o = open.back();
    const std::uint64_t print = fingerprint(k);
    const std::uint64_t bit = std::uint64_t{1} << (print >> 58);
    const std::size_t count = keys.size() - o.first_key;
    if ((o.filter & bit) == 0 && count < indexed_from && in_input(k)) {
      o.filter |= bit;
      keys.push_back(Key{k.data(), k.size(), print});
      return true;
    }
    return insert_slowly(o, k, print, bit);
  }

  [[gnu::noinline]] bool insert_slowly(Open& o, std::string_view k, std::uint64_t print,
                                       std::uint64_t bit) {
    if (!o.index && keys.size() - o.first_key >= indexed_from) {
      o.index = std::make_unique<std::unordered_set<std::string_view>>();
      for (std::size_t i = o.first_key; i < keys.size(); ++i) o.index->insert(keys[i].text());
    }
    if (o.index) {
      if (o.index->contains(k)) return false;
    } else if ((o.filter & bit) != 0) {
      for (std::size_t i = o.first_key; i < keys.size(); ++i) {
        if (keys[i].print == print && keys[i].text() == k) return false;
      }
    }
    o.filter |= bit;
    const char* data = k.data();
    if (!in_input(k)) {
      data = copies.emplace_back(k).data();
      ++copy_count;
    }
    keys.push_back(Key{data, k.size(), print});
    if (o.index) o.index->emplace(data, k.size());
    return true;
  }
};

// The checks of parse_strict's handler, with every value handed on instead of stacked.
template <class H>
class Forward {
 public:
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

  Forward(ScanScratch& scratch, H& out) : s_(scratch), out_(out) {}

  bool on_document_begin(bj::error_code&) { return true; }
  bool on_document_end(bj::error_code&) { return true; }
  bool on_array_begin(bj::error_code&) {
    if (!declined() && !out_.begin_array()) skipping_ = 1;
    return true;
  }
  bool on_array_end(std::size_t, bj::error_code&) {
    if (skipping_ > 0) {
      --skipping_;
    } else {
      out_.end_array();
    }
    return true;
  }
  bool on_object_begin(bj::error_code&) {
    s_.open_object();
    if (!declined() && !out_.begin_object()) skipping_ = 1;
    return true;
  }
  bool on_object_end(std::size_t, bj::error_code&) {
    s_.close_object();
    if (skipping_ > 0) {
      --skipping_;
    } else {
      out_.end_object();
    }
    return true;
  }
  bool on_string_part(bj::string_view part, std::size_t, bj::error_code&) {
    if (skipping_ == 0 && !skip_next_) s_.text.append(part.data(), part.size());
    return true;
  }
  bool on_string(bj::string_view last, std::size_t, bj::error_code&) {
    if (scalar_declined()) return true;
    if (s_.text.empty()) {
      out_.string(std::string_view(last.data(), last.size()));
      return true;
    }
    s_.text.append(last.data(), last.size());
    out_.string(s_.text);
    s_.text.clear();
    return true;
  }
  bool on_key_part(bj::string_view part, std::size_t, bj::error_code&) {
    s_.key.append(part.data(), part.size());
    return true;
  }
  bool on_key(bj::string_view last, std::size_t, bj::error_code& ec) {
    std::string_view whole(last.data(), last.size());
    if (!s_.key.empty()) {
      s_.key.append(last.data(), last.size());
      whole = s_.key;
    }
    if (!s_.insert(whole)) {
      ec = bj::error::syntax;
      return false;
    }
    if (skipping_ == 0 && !out_.key(whole)) skip_next_ = true;
    s_.key.clear();
    return true;
  }
  bool on_number_part(bj::string_view part, bj::error_code&) {
    s_.number.append(part.data(), part.size());
    return true;
  }
  bool on_int64(std::int64_t i, bj::string_view, bj::error_code&) {
    s_.number.clear();
    if (!scalar_declined()) out_.integer(i);
    return true;
  }
  bool on_uint64(std::uint64_t, bj::string_view, bj::error_code&) {
    s_.number.clear();
    if (!scalar_declined()) out_.other_number();
    return true;
  }
  bool on_double(double d, bj::string_view last, bj::error_code& ec) {
    // parse_strict takes the nearest double where the library misses it; only whether the
    // value is finite matters here.
    s_.number.append(last.data(), last.size());
    double nearest = 0;
    const auto [end, err] =
        std::from_chars(s_.number.data(), s_.number.data() + s_.number.size(), nearest);
    if (err == std::errc() && end == s_.number.data() + s_.number.size()) d = nearest;
    s_.number.clear();
    if (!std::isfinite(d)) {
      ec = bj::error::exponent_overflow;
      return false;
    }
    if (!scalar_declined()) out_.other_number();
    return true;
  }
  bool on_bool(bool b, bj::error_code&) {
    if (!scalar_declined()) out_.boolean(b);
    return true;
  }
  bool on_null(bj::error_code&) {
    if (!scalar_declined()) out_.null();
    return true;
  }
  bool on_comment_part(bj::string_view, bj::error_code&) { return true; }
  bool on_comment(bj::string_view, bj::error_code&) { return true; }

 private:
  // As a container begins: whether it lies inside a declined value, or is one.
  bool declined() {
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    if (skip_next_) {
      skip_next_ = false;
      skipping_ = 1;
      return true;
    }
    return false;
  }
  bool scalar_declined() {
    if (skipping_ > 0) return true;
    if (!skip_next_) return false;
    skip_next_ = false;
    return true;
  }

  ScanScratch& s_;
  H& out_;
  std::size_t skipping_ = 0;  // containers open inside a declined value, itself included
  bool skip_next_ = false;    // the value of the last key is declined
};

}  // namespace detail

template <ScanHandler H>
Result<void> Scanner::scan(std::string_view text, H& handler, Position position) {
  scratch_->reset(text);
  boost::json::parse_options options;
  options.max_depth = max_depth;
  boost::json::basic_parser<detail::Forward<H>> p(options, *scratch_, handler);
  boost::json::error_code ec;
  const std::size_t n = p.write_some(false, text.data(), text.size(), ec);
  if (!ec && n == text.size()) return {};
  return detail::scan_refusal(text, position);
}

}  // namespace pravik::json

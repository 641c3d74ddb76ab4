#pragma once
// Strict reading of JSON documents into typed values.
//
// Keys match exactly; unknown keys are skipped; a missing required key, a value of the wrong type
// or an integer out of range refuses the whole record with one reason text. Integer fields take
// only JSON integers (no fraction, no exponent form). Text fields take only JSON strings.
#include <boost/json/value.hpp>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/result.hpp"

namespace pravik::json {

namespace bj = boost::json;

// Parses one document. Boost.JSON keeps the last of two equal keys silently; this refuses such a
// document with "duplicate field `{}`".
Result<bj::value> parse_strict(std::string_view text);

// What a value is, the way the reason texts name it: string "x", integer `5`, floating point `1.5`,
// boolean `true`, null, a sequence, a map.
std::string describe(const bj::value& v);

std::string invalid_type(const bj::value& v, std::string_view expected);

template <class T>
struct Reader;  // specialised per type: static Result<T> read(const bj::value&)

template <class T>
Result<T> read(const bj::value& v) {
  return Reader<T>::read(v);
}

namespace detail {
Result<std::int64_t> read_signed(const bj::value& v, std::int64_t lo, std::int64_t hi,
                                 std::string_view name);
Result<std::uint64_t> read_unsigned(const bj::value& v, std::uint64_t hi, std::string_view name);
}  // namespace detail

template <>
struct Reader<bool> {
  static Result<bool> read(const bj::value& v) {
    if (v.is_bool()) return v.get_bool();
    return fail(invalid_type(v, "a boolean"));
  }
};

template <>
struct Reader<std::string> {
  static Result<std::string> read(const bj::value& v) {
    if (v.is_string()) return std::string(v.get_string());
    return fail(invalid_type(v, "a string"));
  }
};

template <>
struct Reader<double> {
  static Result<double> read(const bj::value& v) {
    if (v.is_double()) return v.get_double();
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    return fail(invalid_type(v, "f64"));
  }
};

template <>
struct Reader<bj::value> {
  static Result<bj::value> read(const bj::value& v) { return v; }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Reader<T> {
  static constexpr std::string_view name() {
    if constexpr (std::is_signed_v<T>) {
      switch (sizeof(T)) {
        case 1:
          return "i8";
        case 2:
          return "i16";
        case 4:
          return "i32";
        default:
          return "i64";
      }
    } else {
      switch (sizeof(T)) {
        case 1:
          return "u8";
        case 2:
          return "u16";
        case 4:
          return "u32";
        default:
          return "u64";
      }
    }
  }
  static Result<T> read(const bj::value& v) {
    if constexpr (std::is_signed_v<T>) {
      auto r = detail::read_signed(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                                   name());
      if (!r) return std::move(r).take_error();
      return static_cast<T>(*r);
    } else {
      auto r = detail::read_unsigned(v, std::numeric_limits<T>::max(), name());
      if (!r) return std::move(r).take_error();
      return static_cast<T>(*r);
    }
  }
};

template <class T>
struct Reader<std::optional<T>> {
  static Result<std::optional<T>> read(const bj::value& v) {
    if (v.is_null()) return std::optional<T>{};
    auto r = Reader<T>::read(v);
    if (!r) return std::move(r).take_error();
    return std::optional<T>(std::move(*r));
  }
};

template <class T>
struct Reader<std::vector<T>> {
  static Result<std::vector<T>> read(const bj::value& v) {
    if (!v.is_array()) return fail(invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.get_array().size());
    for (const auto& item : v.get_array()) {
      auto r = Reader<T>::read(item);
      if (!r) return std::move(r).take_error();
      out.push_back(std::move(*r));
    }
    return out;
  }
};

// Reads one record's fields in their declared order. Call req/opt in that order: in the array form
// (where a record allows it) the n-th call takes the n-th element.
class Fields {
 public:
  enum class Form { object_only, object_or_array };

  // `record` names the record in reason texts, e.g. "struct ApplyRunePageArgs".
  static Result<Fields> of(const bj::value& v, std::string_view record,
                           Form form = Form::object_only);

  template <class T>
  Result<T> req(std::string_view key) {
    const bj::value* v = next(key);
    if (v == nullptr) return fail(missing(key));
    return Reader<T>::read(*v);
  }

  // Absent or null: no value.
  template <class T>
  Result<std::optional<T>> opt(std::string_view key) {
    const bj::value* v = next(key);
    if (v == nullptr || v->is_null()) return std::optional<T>{};
    auto r = Reader<T>::read(*v);
    if (!r) return std::move(r).take_error();
    return std::optional<T>(std::move(*r));
  }

 private:
  Fields(const bj::object* o, const bj::array* a, std::string record)
      : object_(o), array_(a), record_(std::move(record)) {}
  const bj::value* next(std::string_view key);
  std::string missing(std::string_view key) const;

  const bj::object* object_;
  const bj::array* array_;
  std::string record_;
  std::size_t index_ = 0;
};

}  // namespace pravik::json

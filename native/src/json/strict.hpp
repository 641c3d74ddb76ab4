#pragma once
// Strict JSON: whole documents read into value trees, typed records read member by member from
// the document's text, and records written back as compact JSON.
//
// Every read takes exactly one JSON value with only whitespace around it, refuses a key given
// twice where the value would keep only one of them, refuses numbers out of range (1e400) where
// it takes their value and nesting deeper than `max_depth`. A failure is one text: the reason, by
// default followed by " at line {} column {}" (1-based; the column counts characters, the place
// where the read stopped). Pass Position::omitted for the reason alone.
//
// Whole documents, for callers that look things up in an untyped tree:
//   Result<bj::value> doc = json::parse_strict(body);     // a key twice in any object: refused
//
// Typed reads from text: json::parse<T>(text). T is bool, std::string, an integer type (only
// JSON integers without fraction or exponent, within the type's range), double, bj::value (a
// subtree handed on unchanged), std::optional<U> (null: none), std::vector<U>, a map from
// std::string to U (std::map or std::unordered_map; of two equal keys the later one stays), or a
// record. A record is declared beside its struct, in the struct's own namespace:
//
//   struct Gold { std::int64_t total = 0; bool purchasable = false; };
//   constexpr auto json_record(json::tag<Gold>) {
//     return json::record("struct Gold", json::req("total", &Gold::total),
//                         json::req("purchasable", &Gold::purchasable));
//   }
//   struct Item {
//     std::string name;                           // required
//     std::string plaintext;                      // defaulted: missing keeps "" (null fails)
//     std::optional<std::int64_t> end;            // optional: missing or null is none
//     Gold gold;                                  // a nested record
//     std::vector<std::string> tags;              // a list
//     std::map<std::string, std::int32_t> stats;  // a map
//   };
//   constexpr auto json_record(json::tag<Item>) {
//     return json::record("struct Item", json::Form::object_or_array,  // also [values...]
//                         json::req("name", &Item::name), json::def("plaintext", &Item::plaintext),
//                         json::opt("end", &Item::end), json::req("gold", &Item::gold),
//                         json::def("tags", &Item::tags), json::def("stats", &Item::stats));
//   }
//   Result<Item> item = json::parse<Item>(R"({"name":"a"})");
//       // fails: "missing field `gold` at line 1 column 12"
//   Result<Item> arg = json::parse<Item>(body, json::Position::omitted);  // the reason alone
//   bj::value out = json::to_value(*item);  // {"name":..,"plaintext":..,"end":null,...}
//   std::string text = json::to_text(*item);
//
// A record reads its members in document order and fails at the first bad one: a value of the
// wrong type ("invalid type: string \"x\", expected i32"), a second member with one of its keys
// ("duplicate field `name`"). Members it does not declare are skipped whatever they hold (well
// formed JSON all the same, but a number beyond the double range is no fault there). When the
// object closes, the first required key missing in declared order fails the read ("missing field
// `name`"); a defaulted key keeps the value the struct's default constructor gave it. In the array
// form the values stand in declared order; trailing defaulted and optional fields may be left off
// (Form::object_or_full_array: none may), more values than fields are refused. A record is written
// as an object with every key in declared order, none as null.
//
// Values already parsed (command arguments): json::read<T>(value) gives the same results and
// reasons, without a position.
//
// A type of one's own (an enum written as text, say) specialises Reader<T> with
// `static bool read(Cursor&, T&)` (read a known type through Cursor::read, then check it; call
// Cursor::fail with the reason) and Writer<T> with `static bj::value write(const T&)`.
#include <array>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace pravik::json {

namespace bj = boost::json;

// Deeper than any real document, shallow enough that nothing recursive over a tree runs out of
// stack.
inline constexpr std::size_t max_depth = 512;

// Whether failure texts end with " at line {} column {}".
enum class Position { shown, omitted };

// One whole document as a value tree.
Result<bj::value> parse_strict(std::string_view text, Position position = Position::shown);
// The same, the tree's memory (and the parse's own) taken from `storage`, such as an Arena's.
Result<bj::value> parse_strict(std::string_view text, Position position,
                               const bj::storage_ptr& storage);

// The same, except that a key given twice in one object keeps its later value, as most readers
// do: for documents that are only handed on, never looked into.
Result<bj::value> parse_keeping_last(std::string_view text, Position position = Position::shown);

// What a value is, the way the reason texts name it: string "x", integer `5`, floating point `1.5`,
// boolean `true`, null, a sequence, a map.
std::string describe(const bj::value& v);

// "invalid type: {describe(v)}, expected {expected}".
std::string invalid_type(const bj::value& v, std::string_view expected);

template <class T>
struct Reader;  // static bool read(Cursor&, T&)
template <class T>
struct Writer;  // static bj::value write(const T&)

// Reads one document's text from the front. Every step returns false on failure, after which the
// cursor holds the reason and the place where it stopped; nothing else is read.
class Cursor {
 public:
  enum class Next { object, array, string, number, literal, end, other };
  enum class Step { item, end, error };

  explicit Cursor(std::string_view text) : text_(text) {}

  template <class T>
  bool read(T& out) {
    return Reader<T>::read(*this, out);
  }

  // What the next value starts with, after whitespace.
  Next peek();

  // One scalar (string, number, true, false or null) as a value. An object or an array yields
  // an empty one, its opening bracket consumed: enough to name it in a failure.
  bool scalar(bj::value& out);
  bool string(std::string& out);
  bool null();  // the literal null, if it stands next; false (and no failure) otherwise
  // One value of any kind; a key twice in one of its objects is refused.
  bool value(bj::value& out);
  // One value of any kind, checked against the grammar only and dropped: no number is converted,
  // so one beyond the double range passes.
  bool skip();

  // Containers: begin_*, then next_* until it gives end. `first` starts true.
  bool begin_object();
  Step next_member(bool& first, std::string_view& key);  // key: valid until the next read
  bool begin_array();
  Step next_element(bool& first);

  // Only whitespace may follow the value.
  bool finish();

  // Records the reason at the place the read has reached; always false.
  bool fail(std::string reason);
  // The same at the end of the last key read.
  bool fail_at_key(std::string reason);
  // "invalid type: {what stands next}, expected {expected}".
  bool invalid_type(std::string_view expected);

  bool failed() const { return failed_; }
  std::string failure(Position position) const;

 private:
  void skip_whitespace();
  bool syntax(std::string_view reason);  // at the character that does not fit
  bool eof(std::string_view reason);
  bool read_text(std::string_view& out);
  struct NumberToken;
  // Checks the number that stands next against the JSON grammar and moves past it.
  bool scan_number(NumberToken& token);
  bool number(bj::value& out);
  bool literal(bj::value& out);
  bool enter();
  // The closing bracket, or (after a first item) a comma and the next item.
  Step next_item(bool& first, char close, std::string_view inside, std::string_view expected);
  bool fail_at(std::size_t stop, std::string reason);
  static Step halt(bool) { return Step::error; }  // a Step from a failure just recorded

  std::string_view text_;
  std::size_t at_ = 0;  // next unread byte
  std::size_t depth_ = 0;
  std::size_t key_end_ = 0;
  std::string scratch_;  // a string that held escapes, decoded
  std::string skip_stack_;
  bool failed_ = false;
  std::size_t stop_ = 0;
  std::string reason_;
};

// ---- scalar rules, shared by the text and the value readers

namespace detail {

Result<std::int64_t> read_signed(const bj::value& v, std::int64_t lo, std::int64_t hi,
                                 std::string_view name);
Result<std::uint64_t> read_unsigned(const bj::value& v, std::uint64_t hi, std::string_view name);
std::string compact(const bj::value& v);

template <class T>
constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}

template <class T>
struct Scalar;

template <>
struct Scalar<bool> {
  static Result<bool> check(const bj::value& v) {
    if (v.is_bool()) return v.get_bool();
    return fail(invalid_type(v, "a boolean"));
  }
};

template <>
struct Scalar<double> {
  static Result<double> check(const bj::value& v) {
    if (v.is_double()) return v.get_double();
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    return fail(invalid_type(v, "f64"));
  }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Scalar<T> {
  static Result<T> check(const bj::value& v) {
    if constexpr (std::is_signed_v<T>) {
      auto r = read_signed(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                           integer_name<T>());
      if (!r) return std::move(r).take_error();
      return static_cast<T>(*r);
    } else {
      auto r = read_unsigned(v, std::numeric_limits<T>::max(), integer_name<T>());
      if (!r) return std::move(r).take_error();
      return static_cast<T>(*r);
    }
  }
};

template <class T>
concept ScalarType = requires(const bj::value& v) {
  Scalar<T>::check(v);
};

}  // namespace detail

template <detail::ScalarType T>
struct Reader<T> {
  static bool read(Cursor& c, T& out) {
    bj::value v;
    if (!c.scalar(v)) return false;
    auto r = detail::Scalar<T>::check(v);
    if (!r) return c.fail(std::move(r).error());
    out = *r;
    return true;
  }
};

template <>
struct Reader<std::string> {
  static bool read(Cursor& c, std::string& out) {
    if (c.peek() == Cursor::Next::string) return c.string(out);
    return c.invalid_type("a string");
  }
};

template <>
struct Reader<bj::value> {
  static bool read(Cursor& c, bj::value& out) { return c.value(out); }
};

template <class T>
struct Reader<std::optional<T>> {
  static bool read(Cursor& c, std::optional<T>& out) {
    if (c.null()) {
      out.reset();
      return true;
    }
    if (c.failed()) return false;
    return c.read(out.emplace());
  }
};

template <class T>
struct Reader<std::vector<T>> {
  static bool read(Cursor& c, std::vector<T>& out) {
    if (c.peek() != Cursor::Next::array) return c.invalid_type("a sequence");
    if (!c.begin_array()) return false;
    out.clear();
    for (bool first = true;;) {
      auto step = c.next_element(first);
      if (step != Cursor::Step::item) return step == Cursor::Step::end;
      if (!c.read(out.emplace_back())) return false;
    }
  }
};

namespace detail {

template <class Map>
bool read_map(Cursor& c, Map& out) {
  if (c.peek() != Cursor::Next::object) return c.invalid_type("a map");
  if (!c.begin_object()) return false;
  out.clear();
  std::string_view key;
  for (bool first = true;;) {
    auto step = c.next_member(first, key);
    if (step != Cursor::Step::item) return step == Cursor::Step::end;
    std::string name(key);
    typename Map::mapped_type item{};
    if (!c.read(item)) return false;
    out.insert_or_assign(std::move(name), std::move(item));  // the later of two equal keys
  }
}

}  // namespace detail

template <class T, class Compare, class Alloc>
struct Reader<std::map<std::string, T, Compare, Alloc>> {
  static bool read(Cursor& c, std::map<std::string, T, Compare, Alloc>& out) {
    return detail::read_map(c, out);
  }
};

template <class T, class Hash, class Eq, class Alloc>
struct Reader<std::unordered_map<std::string, T, Hash, Eq, Alloc>> {
  static bool read(Cursor& c, std::unordered_map<std::string, T, Hash, Eq, Alloc>& out) {
    return detail::read_map(c, out);
  }
};

// ---- records

template <class T>
struct tag {};

// object_or_full_array: the array form must hold every field; fewer values fail "invalid length
// {n}, expected {name} with {fields} elements", more "invalid length {n}, expected fewer elements
// in array".
enum class Form { object, object_or_array, object_or_full_array };

namespace detail {

enum class Presence { required, defaulted };

template <class Owner, class M, Presence P>
struct Field {
  using owner = Owner;
  static constexpr Presence presence = P;
  std::string_view key;
  M Owner::*member;
};

template <class Owner, class... F>
struct RecordSpec {
  std::string_view name;
  Form form;
  std::tuple<F...> fields;
};

}  // namespace detail

// Required: a missing key fails the read.
template <class Owner, class M>
constexpr auto req(std::string_view key, M Owner::*member) {
  return detail::Field<Owner, M, detail::Presence::required>{key, member};
}
// Defaulted: a missing key keeps the default-constructed record's value.
template <class Owner, class M>
constexpr auto def(std::string_view key, M Owner::*member) {
  return detail::Field<Owner, M, detail::Presence::defaulted>{key, member};
}
// Optional: a missing key or null gives none.
template <class Owner, class M>
constexpr auto opt(std::string_view key, std::optional<M> Owner::*member) {
  return detail::Field<Owner, std::optional<M>, detail::Presence::defaulted>{key, member};
}

// `name` names the record in reason texts ("expected struct Item").
template <class F0, class... F>
constexpr auto record(std::string_view name, Form form, F0 first, F... fields) {
  using Owner = typename F0::owner;
  static_assert((std::is_same_v<Owner, typename F::owner> && ...), "fields of one record");
  return detail::RecordSpec<Owner, F0, F...>{name, form, {first, fields...}};
}
template <class F0, class... F>
constexpr auto record(std::string_view name, F0 first, F... fields) {
  return record(name, Form::object, first, fields...);
}

template <class T>
concept IsRecord = requires {
  json_record(tag<T>{});
};

namespace detail {

inline constexpr std::size_t no_field = static_cast<std::size_t>(-1);

template <class T, class... F, std::size_t... I>
bool read_field(Cursor& c, T& out, const std::tuple<F...>& fields, std::size_t i,
                std::index_sequence<I...>) {
  bool ok = false;
  (void)((i == I ? (ok = c.read(out.*(std::get<I>(fields).member)), true) : false) || ...);
  return ok;
}

template <class T, class... F>
bool read_object(Cursor& c, T& out, const RecordSpec<T, F...>& spec) {
  constexpr std::size_t n = sizeof...(F);
  constexpr auto indexes = std::index_sequence_for<F...>{};
  const std::array<std::string_view, n> keys = std::apply(
      [](const auto&... f) { return std::array<std::string_view, n>{f.key...}; }, spec.fields);
  constexpr std::array<bool, n> required{(F::presence == Presence::required)...};
  std::array<bool, n> seen{};
  if (!c.begin_object()) return false;
  std::string_view key;
  for (bool first = true;;) {
    auto step = c.next_member(first, key);
    if (step == Cursor::Step::error) return false;
    if (step == Cursor::Step::end) break;
    std::size_t i = no_field;
    for (std::size_t k = 0; k < n; ++k) {
      if (keys[k] == key) {
        i = k;
        break;
      }
    }
    if (i == no_field) {
      if (!c.skip()) return false;
      continue;
    }
    if (seen[i]) return c.fail_at_key("duplicate field `" + std::string(key) + "`");
    seen[i] = true;
    if (!read_field(c, out, spec.fields, i, indexes)) return false;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!seen[k] && required[k]) return c.fail("missing field `" + std::string(keys[k]) + "`");
  }
  return true;
}

template <class T, class... F>
bool read_array(Cursor& c, T& out, const RecordSpec<T, F...>& spec) {
  constexpr std::size_t n = sizeof...(F);
  constexpr std::array<bool, n> required{(F::presence == Presence::required)...};
  const bool full = spec.form == Form::object_or_full_array;
  std::size_t least = 0;  // values up to the last required field must be there, or all of them
  for (std::size_t k = 0; k < n; ++k) {
    if (required[k]) least = k + 1;
  }
  if (full) least = n;
  if (!c.begin_array()) return false;
  bool first = true;
  std::size_t count = 0;
  for (; count < n; ++count) {
    auto step = c.next_element(first);
    if (step == Cursor::Step::error) return false;
    if (step == Cursor::Step::end) {
      if (count >= least) return true;
      const std::string expected =
          full ? " with " + std::to_string(n) + (n == 1 ? " element" : " elements")
               : " with at least " + std::to_string(least) + " elements";
      return c.fail("invalid length " + std::to_string(count) + ", expected " +
                    std::string(spec.name) + expected);
    }
    if (!read_field(c, out, spec.fields, count, std::index_sequence_for<F...>{})) return false;
  }
  for (;;) {
    auto step = c.next_element(first);
    if (step == Cursor::Step::error) return false;
    if (step == Cursor::Step::end) break;
    ++count;
    if (!c.skip()) return false;
  }
  if (count == n) return true;
  if (full) {
    return c.fail("invalid length " + std::to_string(count) + ", expected fewer elements in array");
  }
  return c.fail("invalid length " + std::to_string(count) + ", expected " + std::string(spec.name) +
                " with at most " + std::to_string(n) + " elements");
}

}  // namespace detail

template <IsRecord T>
struct Reader<T> {
  static bool read(Cursor& c, T& out) {
    const auto spec = json_record(tag<T>{});
    const auto next = c.peek();
    if (next == Cursor::Next::object) return detail::read_object(c, out, spec);
    if (next == Cursor::Next::array && spec.form != Form::object) {
      return detail::read_array(c, out, spec);
    }
    return c.invalid_type(spec.name);
  }
};

// ---- reading entry points

template <class T>
Result<T> parse(std::string_view text, Position position = Position::shown) {
  Cursor c(text);
  T out{};
  if (c.read(out) && c.finish()) return out;
  return fail(c.failure(position));
}

// From a value already parsed: the same rules, the reason without a position.
template <class T>
Result<T> read(const bj::value& v) {
  if constexpr (detail::ScalarType<T>) {
    return detail::Scalar<T>::check(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.is_string()) return std::string(v.get_string());
    return fail(invalid_type(v, "a string"));
  } else if constexpr (std::is_same_v<T, bj::value>) {
    return v;
  } else {
    return parse<T>(detail::compact(v), Position::omitted);
  }
}

// ---- writing

template <detail::ScalarType T>
struct Writer<T> {
  static bj::value write(const T& v) { return bj::value(v); }
};

template <>
struct Writer<std::string> {
  static bj::value write(const std::string& v) { return bj::value(v); }
};

template <>
struct Writer<bj::value> {
  static bj::value write(const bj::value& v) { return v; }
};

template <class T>
bj::value to_value(const T& v) {
  return Writer<T>::write(v);
}

template <class T>
struct Writer<std::optional<T>> {
  static bj::value write(const std::optional<T>& v) {
    return v ? to_value(*v) : bj::value(nullptr);
  }
};

template <class T>
struct Writer<std::vector<T>> {
  static bj::value write(const std::vector<T>& v) {
    bj::array out;
    out.reserve(v.size());
    for (const auto& item : v) out.push_back(to_value(item));
    return out;
  }
};

namespace detail {

template <class Map>
bj::value write_map(const Map& m) {
  bj::object out;
  out.reserve(m.size());
  for (const auto& [key, item] : m) out.emplace(key, to_value(item));
  return out;
}

}  // namespace detail

template <class T, class Compare, class Alloc>
struct Writer<std::map<std::string, T, Compare, Alloc>> {
  static bj::value write(const std::map<std::string, T, Compare, Alloc>& m) {
    return detail::write_map(m);
  }
};

template <class T, class Hash, class Eq, class Alloc>
struct Writer<std::unordered_map<std::string, T, Hash, Eq, Alloc>> {
  static bj::value write(const std::unordered_map<std::string, T, Hash, Eq, Alloc>& m) {
    return detail::write_map(m);
  }
};

template <IsRecord T>
struct Writer<T> {
  static bj::value write(const T& v) {
    const auto spec = json_record(tag<T>{});
    bj::object out;
    out.reserve(std::tuple_size_v<decltype(spec.fields)>);
    std::apply([&](const auto&... f) { (out.emplace(f.key, to_value(v.*(f.member))), ...); },
               spec.fields);
    return out;
  }
};

// Compact JSON: no spaces or line breaks; quotation mark, reverse solidus and the control
// characters escaped (\b \t \n \f \r, the others as \u00xx), everything else as it is.
template <class T>
std::string to_text(const T& v) {
  return detail::compact(to_value(v));
}

}  // namespace pravik::json

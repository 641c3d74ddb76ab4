#pragma once
// UTF-8 checks and lossy decoding, shared by every reader of outside text.
#include <cstddef>
#include <string>
#include <string_view>

namespace pravik::utf8 {

// Length of the valid sequence that starts at s[i], or 0 when none does.
std::size_t sequence_length(std::string_view s, std::size_t i);

bool is_valid(std::string_view s);

// The code point of the valid sequence of `length` bytes (as sequence_length gives it) at s[i].
char32_t decode(std::string_view s, std::size_t i, std::size_t length);

// One code point (a Unicode scalar value) as UTF-8.
void append(std::string& out, char32_t c);

// Each maximal invalid subsequence becomes one U+FFFD, as the WHATWG decoder does.
void append_lossy(std::string_view in, std::string& out);
std::string lossy(std::string_view in);

// The first `count` characters (Unicode scalar values) of valid UTF-8 text, or all of it when it
// holds fewer; never a part of one.
std::string_view first_chars(std::string_view text, std::size_t count);

}  // namespace pravik::utf8

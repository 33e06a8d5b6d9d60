#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// A to Z become a to z; every other byte, UTF-8 ones included, stays as it is.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// a to z become A to Z; every other byte stays as it is.
constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with A to Z lowered (upper-cased); every other byte as it is.
std::string ascii_lowercase(std::string_view text);
std::string ascii_uppercase(std::string_view text);

// Equal byte for byte once A to Z are lowered on both sides.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Without blanks and tabs at either end (HTTP's optional white space).
std::string_view trim_blanks_and_tabs(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The length of the UTF-8 sequence that starts at `at` when it is well-formed; otherwise minus
// the length of its longest ill-formed start (at least 1), the part that decodes as one U+FFFD.
int utf8_sequence_length(std::string_view bytes, std::size_t at);

// The bytes decoded as UTF-8 the way browsers decode them: well-formed sequences as they are,
// each ill-formed part (see utf8_sequence_length) as one U+FFFD.
std::string utf8_with_replacement(std::string_view bytes);

// The Unicode White_Space property: tab, LF, VT, FF, CR, space, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// U+0000..U+001F and U+007F..U+009F.
bool is_control(char32_t c);

// Decodes one scalar value at `pos` of valid UTF-8 and advances `pos` past it.
// Undefined for invalid input: validate first.
char32_t next_code_point(std::string_view valid_utf8, std::size_t& pos);

// Removes White_Space at both ends of valid UTF-8 text.
std::string_view trim_white_space(std::string_view valid_utf8);

// True when the valid UTF-8 text contains a White_Space character.
bool contains_white_space(std::string_view valid_utf8);

// True when the valid UTF-8 text contains a White_Space or a control character.
bool has_space_or_control(std::string_view valid_utf8);

// Number of scalar values in valid UTF-8 text.
std::size_t count_code_points(std::string_view valid_utf8);

}  // namespace quorvane

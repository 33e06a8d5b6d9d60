/*
 * Handles text as bytes, with ASCII case and trimming helpers beside UTF-8 checking, repair and
 * decoding. utf8_sequence_length does the strict checking, and both validation and repair step
 * through the input by its result. The white-space and control tests decode through
 * next_code_point, which checks nothing, so their input must already be valid UTF-8.
 */
#include "platform/base/text.h"

namespace quorvane {

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string ascii_uppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string_view trim_blanks_and_tabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Returns the length of the valid sequence starting at `at`, or minus the number of bytes to skip
// as one malformed piece. `at` must be inside `bytes`. E2 82 41 gives -2: 82 fits, 41 does not,
// and the 41 is left to be read as a character of its own. A byte that cannot lead, such as C0,
// gives -1.
int utf8_sequence_length(std::string_view bytes, std::size_t at) {
  const auto c = static_cast<unsigned char>(bytes[at]);
  if (c < 0x80) return 1;
  int extra;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    if (c == 0xE0) low = 0xA0;   // no overlongs
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    if (c == 0xF0) low = 0x90;   // no overlongs
    if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  int k = 1;
  for (; k <= extra && at + k < bytes.size(); ++k) {
    const auto b = static_cast<unsigned char>(bytes[at + k]);
    // Only the second byte has a range that depends on the lead byte; later ones need just the
    // 10xxxxxx pattern.
    if (k == 1 ? (b < low || b > high) : ((b & 0xC0) != 0x80)) break;
  }
  return k == extra + 1 ? k : -k;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;  // the common case, without a call
      continue;
    }
    const int length = utf8_sequence_length(bytes, i);
    if (length < 0) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// Each malformed piece becomes one U+FFFD, so E2 82 41 turns into U+FFFD followed by "A". The
// output can outgrow the reserved size, since a single bad byte becomes three.
std::string utf8_with_replacement(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const int length = utf8_sequence_length(bytes, i);
    if (length > 0) {
      out.append(bytes.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    } else {
      out += "\xEF\xBF\xBD";
      i += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Requires valid UTF-8 with `pos` on a lead byte, and leaves `pos` just past the character. For C2
// A0 the lead gives 0x02, shifted left by 6 to 0x80, and the second byte adds 0x20, making U+00A0.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto c = static_cast<unsigned char>(text[pos]);
  int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  ++pos;
  for (int k = 0; k < extra; ++k) {
    value = (value << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  return value;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Continuation bytes are passed over so that a wide space goes as a whole: for E3 80 80
    // (U+3000) this moves from the last byte to E3.
    std::size_t start = end - 1;  // step back to the lead byte
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    if (!is_white_space(next_code_point(text, probe))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

namespace {
template <typename Predicate>
bool any_code_point(std::string_view text, Predicate predicate) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (predicate(next_code_point(text, pos))) return true;
  }
  return false;
}
}  // namespace

bool contains_white_space(std::string_view text) {
  return any_code_point(text, is_white_space);
}

bool has_space_or_control(std::string_view text) {
  return any_code_point(text, [](char32_t c) { return is_white_space(c) || is_control(c); });
}

// Counts the bytes that are not continuation bytes, so C3 A9 counts once and nothing needs
// decoding.
std::size_t count_code_points(std::string_view text) {
  std::size_t count = 0;
  for (char ch : text) count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return count;
}

}  // namespace quorvane

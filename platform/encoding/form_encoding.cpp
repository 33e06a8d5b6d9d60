/*
 * Writes name and value pairs as form text and decodes single components back. Both directions
 * work byte by byte, so a character outside ASCII becomes one escape per UTF-8 byte. Splitting a
 * whole form at "&" and "=" is left to the caller.
 */
#include "platform/encoding/form_encoding.h"

#include <string_view>

#include "platform/base/text.h"
#include "platform/encoding/percent_decoding.h"

namespace quorvane {
namespace {

void append_form_component(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    // Unsigned, so that bytes from 0x80 up index kHex correctly: 0xC3 gives "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '*' || c == '-' || c == '.' || c == '_';
    if (kept) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

}  // namespace

std::string encode_form(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  bool first = true;
  for (const auto& [name, value] : pairs) {
    if (!first) out += '&';
    first = false;
    append_form_component(out, name);
    out += '=';
    append_form_component(out, value);
  }
  return out;
}

std::string decode_form_component(std::string_view encoded) {
  // A "+" that was written as "%2B" stays a "+": blanks first, then the escapes.
  std::string with_blanks(encoded);
  for (char& c : with_blanks) {
    if (c == '+') c = ' ';
  }
  // UTF-8 is checked only after all escapes are resolved, because one character may span several
  // of them, as in "%C3%A9".
  return utf8_with_replacement(percent_decode(with_blanks));
}

}  // namespace quorvane

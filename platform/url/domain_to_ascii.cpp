#include <idn2.h>

#include <cstring>

#include "platform/base/text.h"
#include "platform/url/bidi_rule.h"
#include "platform/url/host.h"

namespace quorvane::url_detail {
namespace {

bool starts_with_ace_prefix(std::string_view label) {
  return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
         label[2] == '-' && label[3] == '-';
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Length of a label separator at `i`: '.', or one of the three full stops that map to it.
std::size_t separator_length(std::string_view d, std::size_t i) {
  if (d[i] == '.') return 1;
  if (i + 3 > d.size() || static_cast<unsigned char>(d[i]) < 0xe3) return 0;
  const std::string_view three = d.substr(i, 3);
  if (three == "\xe3\x80\x82" || three == "\xef\xbc\x8e" || three == "\xef\xbd\xa1") return 3;
  return 0;
}

int lookup(const std::string& label, char** ascii, int flags) {
  return idn2_lookup_u8(reinterpret_cast<const uint8_t*>(label.c_str()),
                        reinterpret_cast<uint8_t**>(ascii), flags);
}

// U+00DF, U+1E9E (which maps to it), U+03C2, U+200C and U+200D: the characters that the
// transitional and non-transitional mappings treat differently.
bool has_deviation_character(std::string_view label) {
  for (const std::string_view seq :
       {"\xc3\x9f", "\xe1\xba\x9e", "\xcf\x82", "\xe2\x80\x8c", "\xe2\x80\x8d"}) {
    if (label.find(seq) != std::string_view::npos) return true;
  }
  return false;
}

// One label that is not plain ASCII: libidn2 maps it by UTS #46 and checks it (context rules,
// bidi, A-label round trip).
bool append_idna_label(std::string& out, std::string_view label) {
  std::string terminated(label);
  if (is_ascii(label)) {
    for (char& c : terminated) c = ascii_lower(c);
  }
  if (std::memchr(terminated.data(), 0, terminated.size()) != nullptr) return false;
  char* ascii = nullptr;
  int rc = lookup(terminated, &ascii, IDN2_NONTRANSITIONAL);
  // libidn2's non-transitional mode also applies the IDNA2008 table, which refuses symbols such
  // as U+2603 that UTS #46 accepts. Its transitional mode checks the UTS #46 table instead and
  // differs from non-transitional only on the deviation characters, so it decides labels
  // without them.
  if (rc == IDN2_DISALLOWED && !has_deviation_character(terminated)) {
    idn2_free(ascii);
    ascii = nullptr;
    rc = lookup(terminated, &ascii, IDN2_TRANSITIONAL);
  }
  if (rc != IDN2_OK || ascii == nullptr) {
    idn2_free(ascii);
    return false;
  }
  for (const char* p = ascii; *p != '\0'; ++p) out.push_back(ascii_lower(*p));
  idn2_free(ascii);
  return true;
}

}  // namespace

bool append_domain_to_ascii(std::string& out, std::string_view domain) {
  const std::size_t start = out.size();
  std::size_t label_start = 0;
  for (std::size_t i = 0; i <= domain.size(); ++i) {
    const std::size_t sep = i < domain.size() ? separator_length(domain, i) : 1;
    if (sep == 0) continue;
    const std::string_view label = domain.substr(label_start, i - label_start);
    if (is_ascii(label) && !starts_with_ace_prefix(label)) {
      for (char c : label) out.push_back(ascii_lower(c));
    } else if (!append_idna_label(out, label)) {
      return false;
    }
    if (i < domain.size()) out.push_back('.');
    i += sep - 1;
    label_start = i + 1;
  }
  if (out.size() == start) return false;
  return satisfies_bidi_rule(std::string_view(out).substr(start));
}

}  // namespace quorvane::url_detail

/*
 * Checks a whole ASCII domain in two passes, because one right-to-left label puts all the others
 * under the rule too. The first pass splits at the dots, turns each "xn--" label back into code
 * points and keeps the results; the second tests the labels only if some label holds an RTL, AL or
 * AN character. Character classes come from FriBidi, and a label that does not decode fails the
 * domain before any class is looked up.
 */
#include "platform/url/bidi_rule.h"

#include <fribidi.h>

#include <cstdint>
#include <vector>

namespace quorvane::url_detail {
namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kMaxValue = 0x10FFFF;

// Picks the bias for the next number from the size of the last step, averaged over the characters
// now in the output. For delta 70000, points 1 and first set: 70000 / 700 = 100, doubled to 200,
// and 36 * 200 / 238 gives 30.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / 700 : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + 38);
}

int digit_value(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '0' && c <= '9') return c - '0' + 26;
  return -1;
}

bool has_type(const std::u32string& label, std::initializer_list<FriBidiCharType> types) {
  for (char32_t c : label) {
    const FriBidiCharType t = fribidi_get_bidi_type(c);
    for (FriBidiCharType want : types) {
      if (t == want) return true;
    }
  }
  return false;
}

// The first character sets the direction and must be a letter-like strong one, so "1a" fails here.
// It is still accepted in a domain without right-to-left text, where this is not called.
bool label_satisfies_rule(const std::u32string& label) {
  // An empty label, such as the one after a trailing dot, has no direction to break.
  if (label.empty()) return true;
  const FriBidiCharType first = fribidi_get_bidi_type(label.front());
  const bool rtl = first == FRIBIDI_TYPE_RTL || first == FRIBIDI_TYPE_AL;
  if (!rtl && first != FRIBIDI_TYPE_LTR) return false;
  bool has_en = false;
  bool has_an = false;
  for (char32_t c : label) {
    const FriBidiCharType t = fribidi_get_bidi_type(c);
    has_en = has_en || t == FRIBIDI_TYPE_EN;
    has_an = has_an || t == FRIBIDI_TYPE_AN;
    const bool common = t == FRIBIDI_TYPE_EN || t == FRIBIDI_TYPE_ES || t == FRIBIDI_TYPE_CS ||
                        t == FRIBIDI_TYPE_ET || t == FRIBIDI_TYPE_ON || t == FRIBIDI_TYPE_BN ||
                        t == FRIBIDI_TYPE_NSM;
    const bool allowed =
        common || (rtl ? (t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_AN)
                       : t == FRIBIDI_TYPE_LTR);
    if (!allowed) return false;
  }
  // The last character that is not a combining mark decides how the label ends.
  std::size_t end = label.size();
  while (end > 0 && fribidi_get_bidi_type(label[end - 1]) == FRIBIDI_TYPE_NSM) --end;
  if (end == 0) return false;
  const FriBidiCharType last = fribidi_get_bidi_type(label[end - 1]);
  if (rtl) {
    if (has_en && has_an) return false;
    return last == FRIBIDI_TYPE_RTL || last == FRIBIDI_TYPE_AL || last == FRIBIDI_TYPE_EN ||
           last == FRIBIDI_TYPE_AN;
  }
  return last == FRIBIDI_TYPE_LTR || last == FRIBIDI_TYPE_EN;
}

}  // namespace

// Copies the characters before the last hyphen, then reads the rest as numbers that each give a
// code point and its place. For "bcher-kva", out starts as "bcher" and "kva" decodes to 745: 745 /
// 6 = 124 moves n from 128 to 252, and 745 % 6 = 1 puts it after the b.
bool decode_punycode(std::string_view in, std::u32string& out) {
  out.clear();
  const std::size_t delimiter = in.rfind('-');
  std::size_t pos = 0;
  if (delimiter != std::string_view::npos) {
    for (std::size_t i = 0; i < delimiter; ++i) {
      if (static_cast<unsigned char>(in[i]) >= 0x80) return false;
      out.push_back(static_cast<char32_t>(in[i]));
    }
    pos = delimiter + 1;
  }
  std::uint32_t n = 128;
  std::uint32_t i = 0;
  std::uint32_t bias = 72;
  while (pos < in.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (pos >= in.size()) return false;
      const int digit = digit_value(in[pos++]);
      if (digit < 0) return false;
      const auto d = static_cast<std::uint32_t>(digit);
      // Tested by division before the sum is made, since i + d * w could wrap in 32 bits and give
      // a wrong but plausible place.
      if (d > (UINT32_MAX - i) / w) return false;
      i += d * w;
      const std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
      if (d < t) break;
      if (w > UINT32_MAX / (kBase - t)) return false;
      w *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(out.size() + 1);
    bias = adapt(i - old_i, points, old_i == 0);
    if (i / points > kMaxValue - n) return false;
    n += i / points;
    i %= points;
    if (n > kMaxValue || (n >= 0xD800 && n <= 0xDFFF)) return false;
    out.insert(out.begin() + i, static_cast<char32_t>(n));
    // Steps past the inserted character, where the next number starts counting.
    ++i;
  }
  return true;
}

bool satisfies_bidi_rule(std::string_view ascii_domain) {
  std::vector<std::u32string> labels;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = ascii_domain.find('.', start);
    const std::string_view label =
        ascii_domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    std::u32string text;
    if (label.size() >= 4 && label.substr(0, 4) == "xn--") {
      if (!decode_punycode(label.substr(4), text)) return false;
    } else {
      text.assign(label.begin(), label.end());
    }
    labels.push_back(std::move(text));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  bool bidi_domain = false;
  for (const auto& label : labels) {
    bidi_domain =
        bidi_domain || has_type(label, {FRIBIDI_TYPE_RTL, FRIBIDI_TYPE_AL, FRIBIDI_TYPE_AN});
  }
  if (!bidi_domain) return true;
  for (const auto& label : labels) {
    if (!label_satisfies_rule(label)) return false;
  }
  return true;
}

}  // namespace quorvane::url_detail

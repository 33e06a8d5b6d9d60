/*
 * Turns host text into its serialised form and reports which kind of host it was. Brackets lead to
 * the IPv6 parser, a non-special scheme to an opaque host that is only checked and
 * percent-encoded, and the rest to domain processing. A domain is first written to the end of out
 * as lower-case ASCII and only then tested for a numeric last label, so digits that were escaped
 * or mapped still make an IPv4 address.
 */
#include "platform/url/host.h"

#include <array>
#include <cstdint>

#include "platform/encoding/percent_decoding.h"
#include "platform/url/percent_encode.h"

namespace quorvane::url_detail {
namespace {

bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// The text is already decoded when this is applied, so a '%' found here is left from a double
// escape: "%2541" decodes to "%41" and is refused.
bool is_forbidden_domain_byte(unsigned char c) {
  return is_forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7f;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// One part of a dotted IPv4 address: decimal, "0x" hexadecimal or "0" octal. Values beyond
// 32 bits are clamped so that they fail the range checks.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned radix = 10;
  // A lone "0" is too short for either prefix and stays decimal, while "0x" with nothing after it
  // leaves no digits and gives 0.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = hex_digit_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    if (radix == 10 && !is_digit(c)) return std::nullopt;
    value = value * radix + static_cast<unsigned>(digit);
    if (value > UINT32_MAX) value = std::uint64_t{UINT32_MAX} + 1;
  }
  return value;
}

// Whether the last label (ignoring one trailing dot) is numeric, which makes the host IPv4.
bool ends_in_number(std::string_view host) {
  if (!host.empty() && host.back() == '.') {
    if (host.size() == 1) return false;
    host.remove_suffix(1);
  }
  const std::size_t dot = host.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_digit(c);
  if (all_digits) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         parse_ipv4_number(last).has_value();
}

// Takes one to four parts, the last of which fills all the bytes the others leave. "127.1" has
// count 2, so the limit is 1 << 24 and the address is 1 + (127 << 24), or 127.0.0.1.
std::optional<std::uint32_t> parse_ipv4(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  std::array<std::uint64_t, 4> parts{};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    const std::string_view part =
        host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (count == 4) return std::nullopt;
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    parts[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (parts[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  if (parts[count - 1] >= limit) return std::nullopt;
  std::uint64_t address = parts[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) address += parts[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

void append_decimal(std::string& out, unsigned value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

void append_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    append_decimal(out, (address >> shift) & 0xff);
    if (shift != 0) out.push_back('.');
  }
}

// Fills the pieces from the left and notes in compress where "::" stood, then moves the pieces
// after it to the end. For "1::2", piece ends at 3 and compress is 2, so one swap takes the 2 from
// address[2] to address[7].
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  // Gives -1 past the end, which no byte can equal, so the parser can look ahead without a length
  // check.
  auto at = [&](std::size_t i) -> int {
    return i < in.size() ? static_cast<unsigned char>(in[i]) : -1;
  };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      // The first colon went with the piece before it, so this is the second one of "::". Counting
      // a piece here makes "::" stand for at least one zero piece.
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && at(p) != -1 && hex_digit_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // What was read as hex is really the first decimal part, so go back and read it again.
      p -= static_cast<std::size_t>(length);
      // The IPv4 tail fills two pieces, so it can start at piece 6 at the latest.
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int v4 = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_digit(static_cast<char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && is_digit(static_cast<char>(at(p)))) {
          const int number = at(p) - '0';
          if (v4 == -1) {
            v4 = number;
          } else if (v4 == 0) {
            // A second digit after 0 is a leading zero, which is refused here, although
            // parse_ipv4_number takes it as octal.
            return std::nullopt;
          } else {
            v4 = v4 * 10 + number;
          }
          if (v4 > 255) return std::nullopt;
          ++p;
        }
        // Two decimal parts share one piece: 192 and then 168 give 192 * 256 + 168 = 0xc0a8.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + v4);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single colon at the very end promises a piece that does not follow.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

void append_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces becomes "::".
  int best_start = -1;
  // Starting at 1 keeps a lone zero piece from being shortened, and the strict comparison below
  // keeps the first of two equal runs.
  int best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('[');
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      // The piece before the run has already written one colon, so only a run at the start needs
      // both.
      out.append(i == 0 ? "::" : ":");
      i += best_length - 1;
      continue;
    }
    const unsigned v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (v >> shift) & 15;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
}

// Checks all the input before writing, so a refusal leaves out as it was. A '%' is neither refused
// nor encoded, so existing escapes pass through unchanged.
std::optional<HostKind> append_opaque_host(std::string& out, std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  append_percent_encoded(out, input, EncodeSet::c0_control);
  return input.empty() ? HostKind::empty : HostKind::opaque;
}

// The domain written at out[start..] becomes an IPv4 address when its last label is a number.
std::optional<HostKind> finish_domain(std::string& out, std::size_t start) {
  const std::string_view ascii = std::string_view(out).substr(start);
  for (char c : ascii) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (!ends_in_number(ascii)) return HostKind::domain;
  const auto address = parse_ipv4(ascii);
  if (!address) return std::nullopt;
  // ascii is a view into out, so the address has to be parsed before this cut and ascii not read
  // after it.
  out.resize(start);
  append_ipv4(out, *address);
  return HostKind::ipv4;
}

}  // namespace

std::optional<HostKind> append_host(std::string& out, std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    append_ipv6(out, *address);
    return HostKind::ipv6;
  }
  if (!special) return append_opaque_host(out, input);

  const std::size_t start = out.size();
  bool plain = true;  // ASCII, no escapes, no "xn--" label: lower-casing is all IDNA would do
  bool label_start = true;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (c >= 0x80 || c == '%') {
      plain = false;
      break;
    }
    if (label_start && (c == 'x' || c == 'X') && i + 3 < input.size() &&
        (input[i + 1] == 'n' || input[i + 1] == 'N') && input[i + 2] == '-' &&
        input[i + 3] == '-') {
      plain = false;
      break;
    }
    label_start = c == '.';
  }
  if (plain) {
    out.reserve(out.size() + input.size());
    for (char c : input) out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
    if (input.empty()) return std::nullopt;
  } else {
    // Escapes are undone before the IDNA mapping, so "%65xample" and "example" end up as the same
    // domain.
    const std::string decoded = percent_decode(input);
    if (!append_domain_to_ascii(out, decoded)) return std::nullopt;
  }
  return finish_domain(out, start);
}

}  // namespace quorvane::url_detail

/*
 * Encodes bytes to base64 and decodes it strictly, working from tables built at compile time. The
 * encoders share encode_with, which takes six bytes per step when given a pair table and three
 * otherwise, then finishes the one or two bytes left. The decoder ORs four table entries per quad
 * and treats the last quad separately, since only that one may carry padding. The raw-buffer
 * functions rely on the caller for an output of the size the size functions give.
 */
#include "platform/encoding/base64.h"

#include <array>
#include <cstring>

namespace quorvane {
namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Two output characters for every 12-bit value: one lookup per 1.5 input bytes.
struct PairTable {
  std::array<std::uint16_t, 4096> pairs{};
  constexpr explicit PairTable(const char* alphabet) {
    for (unsigned i = 0; i < 4096; ++i) {
      const auto first = static_cast<unsigned char>(alphabet[i >> 6]);
      const auto second = static_cast<unsigned char>(alphabet[i & 63]);
      // The first character sits in the low byte, so a little-endian store puts it first in
      // memory. Index 1 stands for "AB" and holds 0x4241.
      pairs[i] = static_cast<std::uint16_t>(first | (second << 8));  // little-endian order
    }
  }
};
constexpr PairTable kStandardPairs(kStandard);

// Per position in a quad, the sextet already moved to where its bits land in the three output
// bytes (little-endian), or kInvalid for a character outside the alphabet.
constexpr std::uint32_t kInvalid = 0x01000000;
struct DecodeTables {
  std::array<std::uint32_t, 256> d0{}, d1{}, d2{}, d3{};
  constexpr DecodeTables() {
    for (unsigned c = 0; c < 256; ++c) d0[c] = d1[c] = d2[c] = d3[c] = kInvalid;
    for (std::uint32_t v = 0; v < 64; ++v) {
      const auto c = static_cast<unsigned char>(kStandard[v]);
      // For "TWFu" the sextets are 19, 22, 5 and 46, giving 0x4C, 0x6001, 0x400100 and 0x2E0000.
      // Their OR is 0x6E614D, stored little-endian as 4D 61 6E, which is "Man". The invalid mark
      // is bit 24, above these 24 data bits, so it survives the OR.
      d0[c] = v << 2;
      d1[c] = (v >> 4) | ((v & 0x0f) << 12);
      d2[c] = ((v >> 2) << 8) | ((v & 0x03) << 22);
      d3[c] = v << 16;
    }
  }
};
constexpr DecodeTables kDecode;

inline std::uint64_t load_big_endian_64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

void encode_with(const char* alphabet, const PairTable* pairs, std::string_view bytes, char* out,
                 bool pad) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  if (pairs) {
    // 6 input bytes -> 8 characters per step through one 8-byte load and one 8-byte store.
    while (n >= 8) {
      // Eight bytes are read but only the first six are used, which is why the loop asks for n >=
      // 8. The shift drops the last two and leaves 48 bits, or four 12-bit indexes. On exit 2 to 7
      // bytes remain for the loop below if this one ran.
      const std::uint64_t v = load_big_endian_64(in) >> 16;
      const std::uint64_t word = std::uint64_t{pairs->pairs[(v >> 36) & 0xfff]} |
                                 (std::uint64_t{pairs->pairs[(v >> 24) & 0xfff]} << 16) |
                                 (std::uint64_t{pairs->pairs[(v >> 12) & 0xfff]} << 32) |
                                 (std::uint64_t{pairs->pairs[v & 0xfff]} << 48);
      std::memcpy(out, &word, 8);
      in += 6;
      n -= 6;
      out += 8;
    }
  }
  while (n >= 3) {
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    out[0] = alphabet[v >> 18];
    out[1] = alphabet[(v >> 12) & 63];
    out[2] = alphabet[(v >> 6) & 63];
    out[3] = alphabet[v & 63];
    in += 3;
    n -= 3;
    out += 4;
  }
  if (n == 1) {
    // The bits past the data are zero, as the strict decoder demands: "M" (0x4D) gives sextets 19
    // and 16, so "TQ==".
    const std::uint32_t v = std::uint32_t{in[0]} << 16;
    *out++ = alphabet[v >> 18];
    *out++ = alphabet[(v >> 12) & 63];
    if (pad) {
      *out++ = '=';
      *out++ = '=';
    }
  } else if (n == 2) {
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8);
    *out++ = alphabet[v >> 18];
    *out++ = alphabet[(v >> 12) & 63];
    *out++ = alphabet[(v >> 6) & 63];
    if (pad) *out++ = '=';
  }
}

}  // namespace

void encode_base64_to(std::string_view bytes, char* out) {
  encode_with(kStandard, &kStandardPairs, bytes, out, true);
}

std::string encode_base64(std::string_view bytes) {
  std::string out;
  append_base64(out, bytes);
  return out;
}

void append_base64(std::string& out, std::string_view bytes) {
  const std::size_t start = out.size();
  out.resize(start + base64_encoded_size(bytes.size()));
  encode_base64_to(bytes, out.data() + start);
}

std::string encode_base64url_unpadded(std::string_view bytes) {
  std::string out(base64_encoded_size(bytes.size()), '\0');
  encode_with(kUrlSafe, nullptr, bytes, out.data(), false);
  // The buffer was sized for padded text and is cut to the characters written: 4 bytes give 4 + 2
  // = 6 characters out of 8.
  out.resize(bytes.size() / 3 * 4 + (bytes.size() % 3 == 0 ? 0 : bytes.size() % 3 + 1));
  return out;
}

std::optional<std::size_t> base64_decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return 0;
  std::size_t padding = 0;
  // A non-empty multiple of four has at least four characters, so looking two from the end stays
  // in range. "TQ==" gives 3 - 2 = 1.
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  return text.size() / 4 * 3 - padding;
}

bool decode_base64_strict_to(std::string_view text, char* out) {
  if (text.size() % 4 != 0) return false;
  if (text.empty()) return true;
  const std::size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* dst = reinterpret_cast<unsigned char*>(out);
  // Each quad stores 4 bytes and advances 3; the last quad (which may carry padding) always
  // yields at least one byte, so the extra byte stays inside the output.
  const std::size_t full_quads = text.size() / 4 - 1;
  // Faults are gathered here and tested once after the loop, which keeps a branch out of each
  // quad. An "=" before the last quad is caught this way too, as it is outside the alphabet.
  std::uint32_t invalid = 0;
  for (std::size_t q = 0; q < full_quads; ++q) {
    const std::uint32_t v =
        kDecode.d0[in[0]] | kDecode.d1[in[1]] | kDecode.d2[in[2]] | kDecode.d3[in[3]];
    invalid |= v;
    std::memcpy(dst, &v, 4);
    in += 4;
    dst += 3;
  }
  if (invalid & kInvalid) return false;

  // The last quad: "xxxx", "xxx=" or "xx==", with the bits past the data zero.
  std::uint32_t v = kDecode.d0[in[0]] | kDecode.d1[in[1]];
  if (padding == 2) {
    // These are the second sextet's low four bits, which no output byte uses. "TR==" has R = 17,
    // leaving 0x1000 here, and is refused although it would decode to the same byte as "TQ==".
    if ((kDecode.d1[in[1]] & 0xf000) != 0) return false;
  } else {
    v |= kDecode.d2[in[2]];
    if (padding == 1) {
      if ((kDecode.d2[in[2]] & 0x00c00000) != 0) return false;
    } else {
      v |= kDecode.d3[in[3]];
    }
  }
  if (v & kInvalid) return false;
  for (std::size_t i = 0; i < 3 - padding; ++i) dst[i] = static_cast<unsigned char>(v >> (8 * i));
  return true;
}

std::optional<std::string> decode_base64_strict(std::string_view text,
                                                std::size_t max_decoded_size) {
  const auto size = base64_decoded_size(text);
  if (!size || *size > max_decoded_size) return std::nullopt;
  std::string out(*size, '\0');
  if (!decode_base64_strict_to(text, out.data())) return std::nullopt;
  return out;
}

}  // namespace quorvane

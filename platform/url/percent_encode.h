#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::url_detail {

// The byte sets that get percent-encoded in each part of an address. Each set holds the one
// before it plus a few more characters.
enum class EncodeSet : std::uint8_t {
  c0_control,     // C0 controls and every byte above '~'
  fragment,       // + space " < > `
  query,          // C0 + space " # < >
  special_query,  // query + '
  path,           // query + ? ^ ` { }
  userinfo,       // path + / : ; = @ [ \ ] |
};

namespace encode_table {

constexpr std::uint8_t bit(EncodeSet set) {
  return std::uint8_t(1u << static_cast<unsigned>(set));
}

constexpr std::array<std::uint8_t, 256> build() {
  std::array<std::uint8_t, 256> t{};
  auto add = [&t](std::string_view chars, std::uint8_t bits) {
    for (char c : chars) t[static_cast<unsigned char>(c)] |= bits;
  };
  const std::uint8_t all = 0x3f;
  for (int c = 0; c < 0x20; ++c) t[c] = all;
  for (int c = 0x7f; c < 0x100; ++c) t[c] = all;
  const std::uint8_t fragment = bit(EncodeSet::fragment);
  const std::uint8_t query = bit(EncodeSet::query);
  const std::uint8_t special_query = bit(EncodeSet::special_query);
  const std::uint8_t path = bit(EncodeSet::path);
  const std::uint8_t userinfo = bit(EncodeSet::userinfo);
  add(" \"<>`", fragment);
  add(" \"#<>", query | special_query | path | userinfo);
  add("'", special_query);
  add("?^`{}", path | userinfo);
  add("/:;=@[\\]|", userinfo);
  return t;
}

inline constexpr std::array<std::uint8_t, 256> kTable = build();

}  // namespace encode_table

inline bool needs_encoding(unsigned char c, EncodeSet set) {
  return (encode_table::kTable[c] & encode_table::bit(set)) != 0;
}

inline void append_percent_encoded_byte(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char encoded[3] = {'%', kHex[c >> 4], kHex[c & 15]};
  out.append(encoded, 3);
}

// Appends `in` to `out`, percent-encoding the bytes of `set`. Runs of plain bytes are copied
// in one go.
inline void append_percent_encoded(std::string& out, std::string_view in, EncodeSet set) {
  const std::uint8_t mask = encode_table::bit(set);
  std::size_t run = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if ((encode_table::kTable[c] & mask) != 0) {
      out.append(in.data() + run, i - run);
      append_percent_encoded_byte(out, c);
      run = i + 1;
    }
  }
  out.append(in.data() + run, in.size() - run);
}

}  // namespace quorvane::url_detail

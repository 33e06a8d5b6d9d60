// The strict decoder against a plain reading of its rules, and its round trip with the encoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/encoding/base64.h"

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Character by character, the slow way.
std::optional<std::string> reference_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) return std::nullopt;
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const std::size_t value = kAlphabet.find(text[i]);
    if (value == std::string_view::npos) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;  // unused bits must be zero
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto decoded = quorvane::decode_base64_strict(input);
  const auto expected = reference_decode(input);
  if (decoded != expected) std::abort();
  // Strict decoding is canonical: what decodes re-encodes to the same text.
  if (decoded && quorvane::encode_base64(*decoded) != input) std::abort();
  if (quorvane::decode_base64_strict(quorvane::encode_base64(input)) != std::string(input))
    std::abort();
  const std::string url_safe = quorvane::encode_base64url_unpadded(input);
  if (url_safe.find_first_of("+/=") != std::string::npos) std::abort();
  return 0;
}

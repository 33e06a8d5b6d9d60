#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// Standard base64 (the "+/" alphabet, padded with "=").
constexpr std::size_t base64_encoded_size(std::size_t byte_count) {
  return (byte_count + 2) / 3 * 4;
}
// Writes exactly base64_encoded_size(bytes.size()) characters to `out`.
void encode_base64_to(std::string_view bytes, char* out);
std::string encode_base64(std::string_view bytes);
// Appends the encoding to `out` without an intermediate string.
void append_base64(std::string& out, std::string_view bytes);

// Strict standard base64: only the 64 characters and "=" padding to a multiple of four, "=" only
// at the end, and the unused low bits of the last character zero. No white space anywhere.
// Fails (nullopt) also when the decoded size would exceed `max_decoded_size`, before allocating.
std::optional<std::string> decode_base64_strict(std::string_view text,
                                                std::size_t max_decoded_size = SIZE_MAX);

// The decoded size of base64 text of a valid length (nullopt otherwise), from its padding alone.
std::optional<std::size_t> base64_decoded_size(std::string_view text);
// The strict decoder into a buffer of base64_decoded_size(text) bytes; false on any fault
// (the buffer's content is then unspecified).
bool decode_base64_strict_to(std::string_view text, char* out);

// URL-safe base64 ("-_" alphabet) without padding.
std::string encode_base64url_unpadded(std::string_view bytes);

}  // namespace quorvane

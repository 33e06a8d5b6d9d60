#include "platform/encoding/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

namespace quorvane {
namespace {

TEST(Base64, KnownVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/"},
      {std::string("\0\0\0", 3), "AAAA"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode_base64(bytes), text);
    EXPECT_EQ(decode_base64_strict(text), bytes) << text;
  }
}

// Every length around the 6-byte fast path and its tail, against OpenSSL's encoder.
TEST(Base64, MatchesOpenSslForEveryLengthAndRoundTrips) {
  std::mt19937 random(7);
  for (std::size_t size = 0; size < 300; ++size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::string reference(base64_encoded_size(size) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(reference.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(size));
    reference.resize(static_cast<std::size_t>(written));
    const std::string encoded = encode_base64(bytes);
    ASSERT_EQ(encoded, reference) << size;
    ASSERT_EQ(decode_base64_strict(encoded), bytes) << size;
  }
}

TEST(Base64, AppendKeepsWhatIsThere) {
  std::string out = "{\"b\":\"";
  append_base64(out, "hello");
  EXPECT_EQ(out, "{\"b\":\"aGVsbG8=");
}

TEST(Base64, StrictDecoderRefuses) {
  const char* refused[] = {
      "Zm9v\n",        // a line break is the caller's to trim
      "Zm9v Zm9v",     // blank inside
      "Zm 9",          // blank that keeps the length a multiple of four
      "-_-_",          // URL-safe alphabet
      "Zm9",           // length not a multiple of four
      "Zm9vY",         //
      "Zh==",          // non-zero bits after the last byte
      "Zm9=",          // ... for two bytes (the 9 carries a set low bit)
      "Zg=a",          // data after padding
      "Z===",          // too much padding
      "====",          //
      "Zg==Zm9v",      // padding in the middle
      "Zm9v\xc3\xa9",  // a non-ASCII character
  };
  for (const char* text : refused) EXPECT_FALSE(decode_base64_strict(text).has_value()) << text;
  EXPECT_FALSE(decode_base64_strict(std::string("Zm\0v", 4)).has_value());
}

TEST(Base64, DecodedSizeLimitIsCheckedExactly) {
  const std::string six = encode_base64("123456");
  EXPECT_TRUE(decode_base64_strict(six, 6).has_value());
  EXPECT_FALSE(decode_base64_strict(six, 5).has_value());
  const std::string five = encode_base64("12345");  // padded: 8 characters, 5 bytes
  EXPECT_TRUE(decode_base64_strict(five, 5).has_value());
}

TEST(Base64Url, UnpaddedUrlSafeAlphabet) {
  // The proof-key example verifier of RFC 7636, appendix B.
  const unsigned char octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                  125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                  191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
  EXPECT_EQ(encode_base64url_unpadded(
                std::string_view(reinterpret_cast<const char*>(octets), sizeof octets)),
            "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  EXPECT_EQ(encode_base64url_unpadded("\xfb\xff"), "-_8");
  EXPECT_EQ(encode_base64url_unpadded("f"), "Zg");
  EXPECT_EQ(encode_base64url_unpadded(""), "");
}

}  // namespace
}  // namespace quorvane

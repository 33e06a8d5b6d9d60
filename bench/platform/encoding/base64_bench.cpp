// Base64 on a 32 MiB body (the largest reply and download), side by side with OpenSSL.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "platform/encoding/base64.h"

namespace {

// 33,554,432 bytes, which is 2 more than a multiple of 3, so the encoded text has 44,739,244
// characters and ends in one '='.
constexpr std::size_t kSize = std::size_t{32} << 20;

// The fixed seed gives the same bytes in every run. They are made on the first call and shared by
// the benchmarks after that.
const std::string& body() {
  static const std::string bytes = [] {
    std::string b(kSize, '\0');
    std::mt19937_64 random(1);
    for (char& c : b) c = static_cast<char>(random());
    return b;
  }();
  return bytes;
}

// Encoded once by our own encoder; both decoders read this same text.
const std::string& encoded() {
  static const std::string text = quorvane::encode_base64(body());
  return text;
}

void EncodeOurs(benchmark::State& state) {
  std::string out(quorvane::base64_encoded_size(kSize), '\0');
  // Called ahead of the loop so that making the body is not timed; the calls to encoded() in the
  // decoders do the same for the text.
  body();
  for (auto _ : state) {
    quorvane::encode_base64_to(body(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // Encoding counts raw input bytes while decoding counts encoded characters, a third more for the
  // same body, so the rates of the two directions do not compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void EncodeOpenSsl(benchmark::State& state) {
  // EVP_EncodeBlock ends its text with a NUL, which needs the extra byte.
  std::string out(quorvane::base64_encoded_size(kSize) + 1, '\0');
  for (auto _ : state) {
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                    reinterpret_cast<const unsigned char*>(body().data()), static_cast<int>(kSize));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

// Throughput counted in encoded input characters, into a buffer made beforehand (as for OpenSSL).
void DecodeStrictOurs(benchmark::State& state) {
  // The text decodes back to body(), so exactly kSize bytes are needed.
  std::string out(kSize, '\0');
  encoded();
  for (auto _ : state) {
    const bool ok = quorvane::decode_base64_strict_to(encoded(), out.data());
    if (!ok) state.SkipWithError("did not decode");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded().size()));
}

void DecodeOpenSsl(benchmark::State& state) {
  // EVP_DecodeBlock writes whole groups of three and turns padding into zero bytes: 44,739,244
  // characters give 33,554,433 bytes, one more than kSize.
  std::string out(kSize + 3, '\0');
  encoded();
  for (auto _ : state) {
    EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                    reinterpret_cast<const unsigned char*>(encoded().data()),
                    static_cast<int>(encoded().size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded().size()));
}

BENCHMARK(EncodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeOpenSsl)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeStrictOurs)->Unit(benchmark::kMillisecond);
// The same with a fresh result string each time: the cost of the allocation and first touch.
void DecodeStrictOursAllocating(benchmark::State& state) {
  encoded();
  for (auto _ : state) {
    // The string is freed at the end of each pass, so the next one pays for its memory again.
    auto out = quorvane::decode_base64_strict(encoded());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded().size()));
}

BENCHMARK(DecodeStrictOursAllocating)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeOpenSsl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

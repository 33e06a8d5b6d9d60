/*
 * Feeds compressed bytes to GzipDecoder and checks the text it appends, the outcome it reports and
 * whether the stream is complete. A decoder keeps its state between feed calls, so each stream
 * here gets one of its own.
 */
#include "platform/http/gzip_decoder.h"

#include <gtest/gtest.h>

#include "tests/support/gzip_test_data.h"

namespace quorvane {
namespace {

using testing::gzip;

TEST(GzipDecoder, DecodesInPiecesAndConcatenatedMembers) {
  const std::string text(200'000, 'q');
  const std::string packed = gzip(text) + gzip("tail");
  GzipDecoder decoder;
  std::string out;
  // Seven-byte steps split a member's 10-byte header across calls; the last step takes only what
  // is left.
  for (std::size_t i = 0; i < packed.size(); i += 7) {
    const std::size_t n = std::min<std::size_t>(7, packed.size() - i);
    ASSERT_EQ(decoder.feed(packed.data() + i, n, out, 1 << 20), GzipDecoder::Outcome::ok);
  }
  EXPECT_TRUE(decoder.complete());
  EXPECT_EQ(out, text + "tail");
}

TEST(GzipDecoder, LimitCountsDecodedBytes) {
  const std::string packed = gzip(std::string(10'000, 'z'));
  struct Case {
    std::size_t limit;
    GzipDecoder::Outcome outcome;
  };
  for (const Case& c :
       {Case{10'000, GzipDecoder::Outcome::ok}, Case{9'999, GzipDecoder::Outcome::too_large}}) {
    GzipDecoder decoder;
    std::string out;
    EXPECT_EQ(decoder.feed(packed.data(), packed.size(), out, c.limit), c.outcome) << c.limit;
    // One byte past the limit may be written, which is enough to notice the excess.
    EXPECT_LE(out.size(), c.limit + 1);
  }
}

TEST(GzipDecoder, TruncatedAndCorruptInput) {
  const std::string packed = gzip("some text that is long enough to matter");
  GzipDecoder truncated;
  std::string out;
  // A gzip member ends in an 8-byte trailer; without its last four bytes feed still succeeds, and
  // only complete() tells.
  ASSERT_EQ(truncated.feed(packed.data(), packed.size() - 4, out, 1000), GzipDecoder::Outcome::ok);
  EXPECT_FALSE(truncated.complete());

  GzipDecoder corrupt;
  out.clear();
  const std::string garbage = "not gzip at all";
  EXPECT_EQ(corrupt.feed(garbage.data(), garbage.size(), out, 1000), GzipDecoder::Outcome::corrupt);
}

}  // namespace
}  // namespace quorvane

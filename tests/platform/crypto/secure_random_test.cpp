#include "platform/crypto/secure_random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quorvane {
namespace {

TEST(SecureRandom, FillsLargeBuffersAndDiffersBetweenCalls) {
  // Above getrandom's 256-byte guarantee, so a short read would show as a zero tail.
  std::vector<std::uint8_t> a(4096), b(4096);
  ASSERT_TRUE(fill_secure_random(a).ok());
  ASSERT_TRUE(fill_secure_random(b).ok());
  EXPECT_NE(a, b);
  std::size_t zeros_in_tail = 0;
  for (std::size_t i = a.size() - 64; i < a.size(); ++i) zeros_in_tail += a[i] == 0;
  EXPECT_LT(zeros_in_tail, 16u);
}

TEST(SecureRandom, EmptyBufferIsFine) {
  std::array<std::uint8_t, 0> none{};
  EXPECT_TRUE(fill_secure_random(none).ok());
}

}  // namespace
}  // namespace quorvane

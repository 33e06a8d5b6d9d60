/*
 * Checks has_all_pixels against sizes whose byte count is right, one byte off, zero or built from
 * negative numbers.
 */
#include "platform/desktop/tray.h"

#include <gtest/gtest.h>

namespace quorvane::desktop {
namespace {

TEST(RgbaImage, HasAllPixelsOnlyWhenTheBytesMatchTheSize) {
  // A pixel takes four bytes, so 2x1 needs 8; -1 times -4 also works out at 16 bytes, yet must be
  // refused.
  const struct {
    int width;
    int height;
    std::size_t bytes;
    bool complete;
  } cases[] = {
      {2, 1, 8, true},   {32, 32, 4096, true}, {0, 0, 0, false},
      {2, 2, 15, false}, {2, 2, 17, false},    {-1, -4, 16, false},
      {1, 0, 0, false},  {0, 1, 0, false},     {1, 1, 4, true},
  };
  for (const auto& test : cases) {
    RgbaImage image{test.width, test.height, std::vector<std::uint8_t>(test.bytes)};
    EXPECT_EQ(has_all_pixels(image), test.complete)
        << test.width << "x" << test.height << " with " << test.bytes << " bytes";
  }
}

}  // namespace
}  // namespace quorvane::desktop

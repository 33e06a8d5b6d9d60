/*
 * Compares an image's byte count with its dimensions, multiplying as size_t rather than int.
 */
#include "platform/desktop/tray.h"

namespace quorvane::desktop {

bool has_all_pixels(const RgbaImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() ==
             static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

}  // namespace quorvane::desktop

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::desktop {

// An image as raw pixels: width * height * 4 bytes, RGBA, rows top to bottom.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Whether the image has a size and exactly the bytes its size asks for; any other image cannot
// be drawn.
bool has_all_pixels(const RgbaImage& image);

// One item of a status-bar icon's menu. Selecting it reaches the run-event handler as
// MenuEvent{id}; the tray has no handlers of its own.
struct TrayMenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

// What a status-bar icon is created with.
struct TrayOptions {
  std::string id;
  std::vector<TrayMenuItem> menu;  // in display order
  std::string tooltip;
  std::optional<RgbaImage> icon;  // none: no image
  bool menu_on_left_click = true;
};

// A status-bar icon registered with the application. The application keeps it until it is
// removed by id (AppHandle::remove_tray); holding this handle does not keep it alive.
class Tray {
 public:
  virtual ~Tray() = default;
  virtual std::string id() const = 0;
};

}  // namespace quorvane::desktop

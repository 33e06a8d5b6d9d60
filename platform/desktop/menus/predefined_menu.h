#pragma once

#include <string>
#include <string_view>

#include "platform/desktop/application.h"

namespace quorvane::desktop {

// A menu item the desktop layer provides itself: its action name, its text and its accelerator
// in the toolkit's notation (empty when it has none).
struct PredefinedMenuItem {
  MenuItem::Kind kind;
  std::string_view action;
  std::string_view label;
  std::string_view accelerator;
};

// The predefined item of this kind; null for custom items and separators.
const PredefinedMenuItem* predefined_menu_item(MenuItem::Kind kind);

// The item's text in the menu: "About" and "Hide" name the application.
std::string predefined_menu_label(const PredefinedMenuItem& item, std::string_view app_name);

}  // namespace quorvane::desktop

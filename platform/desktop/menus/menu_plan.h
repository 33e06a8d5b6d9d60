#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/desktop/application.h"

namespace quorvane::desktop {

// Custom items share one application action; the item's id travels as its string target.
inline constexpr std::string_view kCustomMenuAction = "custom";

// One entry of the application menu as the toolkit builds it.
struct PlannedMenuEntry {
  std::string label;
  std::string action;                 // application action name, without the "app." prefix
  std::optional<std::string> target;  // custom items: the item's id
  std::string accelerator;            // toolkit notation; empty when the entry has none

  bool operator==(const PlannedMenuEntry&) const = default;
};

// A submenu as sections of entries: each separator ends one section and starts the next.
struct PlannedSubmenu {
  std::string title;
  std::vector<std::vector<PlannedMenuEntry>> sections;
};

// Whether the toolkit accepts an accelerator in its notation ("<Primary>q").
using AcceleratorCheck = std::function<bool(const std::string& accelerator)>;

// Decides the application menu: predefined items take their own action, text (naming the
// application where they do) and accelerator; custom items take their text, the shared custom
// action and their accelerator. Fails, naming the item, on a custom item without an id or with
// an accelerator that cannot be written in the toolkit's notation or that `accepted` refuses.
Result<std::vector<PlannedSubmenu>> plan_menu(const std::vector<Submenu>& menu,
                                              std::string_view app_name,
                                              const AcceleratorCheck& accepted);

}  // namespace quorvane::desktop

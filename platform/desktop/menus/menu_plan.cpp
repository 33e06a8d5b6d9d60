/*
 * Turns the program's menu into plain data, keeping submenus and items in their given order. Each
 * item goes into the last section of its submenu, custom ones after a check of id and accelerator,
 * predefined ones by table lookup. The first custom item that fails ends the whole plan, so a
 * caller gets a complete menu or an error.
 */
#include "platform/desktop/menus/menu_plan.h"

#include <utility>

#include "platform/desktop/menus/menu_accelerator.h"
#include "platform/desktop/menus/predefined_menu.h"

namespace quorvane::desktop {

namespace {

Result<PlannedMenuEntry> plan_custom_item(const MenuItem& item, const AcceleratorCheck& accepted) {
  std::string accelerator;
  bool valid = !item.id.empty();
  if (valid && !item.accelerator.empty()) {
    auto notation = toolkit_accelerator(item.accelerator);
    // The notation is tested first, so `accepted` sees only text that could be converted. It must
    // hold a callable as soon as a custom item has an accelerator.
    valid = notation && accepted(*notation);
    if (valid) accelerator = std::move(*notation);
  }
  if (!valid) return Failure{"The menu item \"" + item.id + "\" is not valid."};
  return PlannedMenuEntry{item.text, std::string(kCustomMenuAction), item.id,
                          std::move(accelerator)};
}

}  // namespace

Result<std::vector<PlannedSubmenu>> plan_menu(const std::vector<Submenu>& menu,
                                              std::string_view app_name,
                                              const AcceleratorCheck& accepted) {
  std::vector<PlannedSubmenu> planned;
  for (const auto& submenu : menu) {
    PlannedSubmenu& sub = planned.emplace_back();
    sub.title = submenu.title;
    // Opens the first section at once, because back() below needs one to exist. A separator at the
    // start or end, or two in a row, therefore leaves an empty section in the plan.
    sub.sections.emplace_back();
    for (const auto& item : submenu.items) {
      if (item.kind == MenuItem::Kind::separator) {
        sub.sections.emplace_back();
      } else if (item.kind == MenuItem::Kind::custom) {
        auto entry = plan_custom_item(item, accepted);
        if (!entry.ok()) return Failure{entry.error()};
        sub.sections.back().push_back(std::move(*entry));
      } else if (const PredefinedMenuItem* known = predefined_menu_item(item.kind)) {
        // Predefined items carry no target. A kind the table doesn't know adds nothing and is no
        // error.
        sub.sections.back().push_back({predefined_menu_label(*known, app_name),
                                       std::string(known->action), std::nullopt,
                                       std::string(known->accelerator)});
      }
    }
  }
  return planned;
}

}  // namespace quorvane::desktop

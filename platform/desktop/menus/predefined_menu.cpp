/*
 * Keeps the predefined items in one constant table, finds them by kind with a linear search, and
 * builds the text that depends on the application's name.
 */
#include "platform/desktop/menus/predefined_menu.h"

namespace quorvane::desktop {

namespace {

constexpr PredefinedMenuItem kPredefined[] = {
    {MenuItem::Kind::about, "about", "About", ""},
    {MenuItem::Kind::hide, "hide", "Hide", "<Primary>h"},
    {MenuItem::Kind::hide_others, "hide-others", "Hide Others", "<Primary><Alt>h"},
    {MenuItem::Kind::undo, "undo", "Undo", "<Primary>z"},
    {MenuItem::Kind::redo, "redo", "Redo", "<Primary><Shift>z"},
    {MenuItem::Kind::cut, "cut", "Cut", "<Primary>x"},
    {MenuItem::Kind::copy, "copy", "Copy", "<Primary>c"},
    {MenuItem::Kind::paste, "paste", "Paste", "<Primary>v"},
    {MenuItem::Kind::select_all, "select-all", "Select All", "<Primary>a"},
    {MenuItem::Kind::minimize, "minimize", "Minimize", "<Primary>m"},
    {MenuItem::Kind::close_window, "close-window", "Close Window", "<Primary>w"},
};

}  // namespace

// The pointer leads into the static table, so it stays valid for the whole run and the caller must
// not free it.
const PredefinedMenuItem* predefined_menu_item(MenuItem::Kind kind) {
  for (const auto& item : kPredefined) {
    if (item.kind == kind) return &item;
  }
  return nullptr;
}

std::string predefined_menu_label(const PredefinedMenuItem& item, std::string_view app_name) {
  std::string label(item.label);
  // With the name "Demo", "About" becomes "About Demo" and "Hide" becomes "Hide Demo". "Hide
  // Others" is a kind of its own and keeps its text.
  if (item.kind == MenuItem::Kind::about || item.kind == MenuItem::Kind::hide) {
    label += ' ';
    label += app_name;
  }
  return label;
}

}  // namespace quorvane::desktop

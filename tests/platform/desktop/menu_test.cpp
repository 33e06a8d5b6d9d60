/*
 * Checks two lookups behind the desktop menus: turning accelerator text into the toolkit's
 * notation, and finding the action, shortcut and label of a predefined item. Both report absence
 * by value, as an empty optional or a null pointer, and the tests cover those results beside the
 * successful ones.
 */
#include <gtest/gtest.h>

#include "platform/desktop/menu_accelerator.h"
#include "platform/desktop/predefined_menu.h"

namespace quorvane::desktop {
namespace {

TEST(ToolkitAccelerator, ModifiersThenTheKey) {
  // Ctrl, Cmd and CmdOrCtrl all become <Primary>, and a single letter becomes lower case while a
  // named key such as Delete keeps its spelling. A missing key or an empty modifier gives no
  // result.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"CmdOrCtrl+Q", "<Primary>q"},
      {"CommandOrControl+Shift+Q", "<Primary><Shift>q"},
      {"Ctrl+Alt+Delete", "<Primary><Alt>Delete"},
      {"Cmd+Option+h", "<Primary><Alt>h"},
      {"F5", "F5"},
      {"Q", "q"},
      {"Super+Q", std::nullopt},  // unknown modifier
      {"CmdOrCtrl+", std::nullopt},
      {"", std::nullopt},
      {"+Q", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(toolkit_accelerator(text), expected) << text;
}

TEST(PredefinedMenu, EveryKindButCustomAndSeparatorHasAnItem) {
  using Kind = MenuItem::Kind;
  EXPECT_EQ(predefined_menu_item(Kind::custom), nullptr);
  EXPECT_EQ(predefined_menu_item(Kind::separator), nullptr);
  for (Kind kind :
       {Kind::about, Kind::hide, Kind::hide_others, Kind::undo, Kind::redo, Kind::cut, Kind::copy,
        Kind::paste, Kind::select_all, Kind::minimize, Kind::close_window}) {
    const PredefinedMenuItem* item = predefined_menu_item(kind);
    // Stops the test before the null pointer would be dereferenced below.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, kind);
    EXPECT_FALSE(item->action.empty());
  }
  EXPECT_EQ(predefined_menu_item(Kind::close_window)->accelerator, "<Primary>w");
  EXPECT_TRUE(predefined_menu_item(Kind::about)->accelerator.empty());
}

TEST(PredefinedMenu, AboutAndHideNameTheApplication) {
  EXPECT_EQ(predefined_menu_label(*predefined_menu_item(MenuItem::Kind::about), "Quorvane"),
            "About Quorvane");
  EXPECT_EQ(predefined_menu_label(*predefined_menu_item(MenuItem::Kind::hide), "Quorvane"),
            "Hide Quorvane");
  // The application name is passed here too, but this label does not use it.
  EXPECT_EQ(predefined_menu_label(*predefined_menu_item(MenuItem::Kind::hide_others), "Quorvane"),
            "Hide Others");
}

}  // namespace
}  // namespace quorvane::desktop

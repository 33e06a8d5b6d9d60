/*
 * Tests how menu descriptions become what the toolkit shows, from single accelerators and
 * predefined items up to a whole planned menu. plan_menu builds on the two lookups: it splits each
 * submenu into sections at separators, fills in labels and actions, and asks a caller-supplied
 * check whether the toolkit accepts an accelerator. One invalid custom item makes the entire plan
 * fail with an error naming its id.
 */
#include <gtest/gtest.h>

#include "platform/desktop/menus/menu_accelerator.h"
#include "platform/desktop/menus/menu_plan.h"
#include "platform/desktop/menus/predefined_menu.h"

namespace quorvane::desktop {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlannedMenuEntry and outside the unnamed one. Failed comparisons then print the fields instead
// of raw bytes.
void PrintTo(const PlannedMenuEntry& entry, std::ostream* out) {
  *out << "{" << entry.label << ", " << entry.action << ", " << entry.target.value_or("(none)")
       << ", " << entry.accelerator << "}";
}

namespace {

TEST(ToolkitAccelerator, ModifiersThenTheKey) {
  // In "Cmd+Option+h" the two modifiers become <Primary> and <Alt> and the last part is the key,
  // giving <Primary><Alt>h. Text that ends in "+" has no key and gives nullopt.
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
    // An assertion rather than an expectation, since the next lines dereference the pointer.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, kind);
    EXPECT_FALSE(item->action.empty());
  }
  // A predefined item brings its own shortcut, already in toolkit notation.
  EXPECT_EQ(predefined_menu_item(Kind::close_window)->accelerator, "<Primary>w");
  EXPECT_TRUE(predefined_menu_item(Kind::about)->accelerator.empty());
}

TEST(PredefinedMenu, AboutAndHideNameTheApplication) {
  EXPECT_EQ(predefined_menu_label(*predefined_menu_item(MenuItem::Kind::about), "Quorvane"),
            "About Quorvane");
  EXPECT_EQ(predefined_menu_label(*predefined_menu_item(MenuItem::Kind::hide), "Quorvane"),
            "Hide Quorvane");
  EXPECT_EQ(predefined_menu_label(*predefined_menu_item(MenuItem::Kind::hide_others), "Quorvane"),
            "Hide Others");
}

// The toolkit's own check, as far as these tests need it: it knows no key named "Nonsense".
bool toolkit_accepts(const std::string& accelerator) {
  // Passed to plan_menu as its check, so a key can be well formed for toolkit_accelerator and
  // still be refused.
  return accelerator.find("Nonsense") == std::string::npos;
}

// The kind keeps its default, which plan_menu treats as custom: such items come out with the
// action "custom" and their id as the target.
MenuItem custom(std::string id, std::string text, std::string accelerator = "") {
  MenuItem item;
  item.id = std::move(id);
  item.text = std::move(text);
  item.accelerator = std::move(accelerator);
  return item;
}

// Id, text and accelerator stay at their defaults because the plan takes label, action and
// shortcut from the predefined item.
MenuItem predefined(MenuItem::Kind kind) {
  MenuItem item;
  item.kind = kind;
  return item;
}

TEST(MenuPlan, SeparatorsSplitSectionsAndEachItemTakesItsAction) {
  using Kind = MenuItem::Kind;
  // The separator in the first submenu sits between items and the one in the second comes first,
  // which covers both ways a section can end.
  std::vector<Submenu> menu = {
      {"Quorvane",
       {predefined(Kind::about), predefined(Kind::separator), predefined(Kind::hide),
        custom("quit", "Quit Quorvane", "CmdOrCtrl+Q")}},
      {"Edit", {predefined(Kind::separator), predefined(Kind::copy), custom("find", "Find")}},
  };
  auto plan = plan_menu(menu, "Quorvane", toolkit_accepts);
  ASSERT_TRUE(plan.ok()) << plan.error();
  // Checked before indexing, as are the section counts below.
  ASSERT_EQ(plan->size(), 2u);

  const PlannedSubmenu& app = (*plan)[0];
  EXPECT_EQ(app.title, "Quorvane");
  ASSERT_EQ(app.sections.size(), 2u);
  // About has neither target nor shortcut, so those fields are nullopt and an empty string.
  EXPECT_EQ(app.sections[0],
            (std::vector<PlannedMenuEntry>{{"About Quorvane", "about", std::nullopt, ""}}));
  // Both kinds of item share a section in their original order. Hide gets its shortcut from the
  // predefined table, while Quit has "CmdOrCtrl+Q" translated to <Primary>q.
  EXPECT_EQ(app.sections[1], (std::vector<PlannedMenuEntry>{
                                 {"Hide Quorvane", "hide", std::nullopt, "<Primary>h"},
                                 {"Quit Quorvane", "custom", "quit", "<Primary>q"},
                             }));

  // A leading separator leaves an empty first section, as the toolkit shows it.
  const PlannedSubmenu& edit = (*plan)[1];
  ASSERT_EQ(edit.sections.size(), 2u);
  EXPECT_TRUE(edit.sections[0].empty());
  EXPECT_EQ(edit.sections[1], (std::vector<PlannedMenuEntry>{
                                  {"Copy", "copy", std::nullopt, "<Primary>c"},
                                  {"Find", "custom", "find", ""},
                              }));
}

TEST(MenuPlan, RefusesTheWholeMenuForOneInvalidCustomItem) {
  // The rows fail for different reasons: an empty id with or without a shortcut, an unknown
  // modifier, a missing key, and a key that only the toolkit check refuses. The message is the
  // same in form for all of them.
  const std::pair<MenuItem, const char*> cases[] = {
      {custom("", "No id"), "The menu item \"\" is not valid."},
      {custom("", "No id", "CmdOrCtrl+N"), "The menu item \"\" is not valid."},
      {custom("lock", "Lock", "Super+L"), "The menu item \"lock\" is not valid."},
      {custom("lock", "Lock", "CmdOrCtrl+"), "The menu item \"lock\" is not valid."},
      {custom("odd", "Odd", "CmdOrCtrl+Nonsense"), "The menu item \"odd\" is not valid."},
  };
  for (const auto& [item, error] : cases) {
    // A valid item comes first, so a plan that merely skipped the bad one would still succeed and
    // be caught.
    std::vector<Submenu> menu = {{"File", {custom("open", "Open", "CmdOrCtrl+O"), item}}};
    auto plan = plan_menu(menu, "Quorvane", toolkit_accepts);
    ASSERT_FALSE(plan.ok()) << item.id << " " << item.accelerator;
    EXPECT_EQ(plan.error(), error);
  }
}

}  // namespace
}  // namespace quorvane::desktop

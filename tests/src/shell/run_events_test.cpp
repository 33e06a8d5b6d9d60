/*
 * Hands run events to handle_run_event in a test application and checks whether each was held
 * back, which calls the main window got and whether the program was told to exit. The outcome
 * rests on two flags in the shared state: background_running lets the program live on without a
 * visible window, and quit_requested, once set, ends that holding back. The first test covers
 * single events in a table, the later ones cover window failures, a missing window and a whole run
 * in sequence.
 */
#include "src/shell/run_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/shell/menu_bar_icon.h"
#include "tests/support/app_fixture.h"

namespace quorvane {
namespace {

using desktop::CloseRequested;
using desktop::ExitRequested;
using desktop::MenuEvent;
using desktop::Ready;
using desktop::Reopen;
using desktop::RunEvent;
using testing::AppFixture;
using Calls = std::vector<std::string>;

// Only exit and close requests can be refused. For other events there is nothing to hold back, so
// the answer is false.
bool prevented(const RunEvent& event) {
  if (auto* exit = std::get_if<ExitRequested>(&event)) return exit->prevented();
  if (auto* close = std::get_if<CloseRequested>(&event)) return close->prevented();
  return false;
}

// One run event in one state: what is held back, what the main window is asked to do, whether
// the program quits.
TEST(HandleRunEvent, StateTable) {
  struct Case {
    const char* what;
    bool background_running;
    bool quit_requested;
    RunEvent event;
    bool window_shown;
    bool expect_prevented;
    Calls expect_window_calls;
    bool expect_quit;
  };
  // Both flags decide together: closing main, or an exit without a code, is held back only while
  // background running is on and no quit was requested. An exit with a code passes even then. The
  // application menu and menu-bar quit items both set the quit flag, and ids are matched with
  // regard to case.
  const Case cases[] = {
      // Exit requests: only the framework's own (no code) is held back, and only in background.
      {"last window closed, background on",
       true,
       false,
       ExitRequested(std::nullopt),
       false,
       true,
       {},
       false},
      {"last window closed, background off",
       false,
       false,
       ExitRequested(std::nullopt),
       false,
       false,
       {},
       false},
      {"last window closed after a quit",
       true,
       true,
       ExitRequested(std::nullopt),
       false,
       false,
       {},
       true},
      {"own quit with code 0, background on",
       true,
       false,
       ExitRequested(0),
       true,
       false,
       {},
       false},
      // Closing the main window hides it while in background.
      {"close main, background on",
       true,
       false,
       CloseRequested("main"),
       true,
       true,
       {"hide"},
       false},
      {"close main, background off", false, false, CloseRequested("main"), true, false, {}, false},
      {"close main after a quit", true, true, CloseRequested("main"), true, false, {}, true},
      {"close another window", true, false, CloseRequested("about"), true, false, {}, false},
      // Menu items.
      {"application menu quit, background on",
       true,
       false,
       MenuEvent{"quit-quorvane"},
       true,
       false,
       {},
       true},
      {"menu-bar quit", true, false, MenuEvent{"tray-quit"}, false, false, {}, true},
      {"menu-bar quit, background off",
       false,
       false,
       MenuEvent{"tray-quit"},
       true,
       false,
       {},
       true},
      {"menu-bar open",
       true,
       false,
       MenuEvent{"tray-open"},
       false,
       false,
       {"unminimize", "show", "set_focus"},
       false},
      {"unknown menu id", true, false, MenuEvent{"Quit-Quorvane"}, true, false, {}, false},
      // Reopening the application.
      {"reopen while hidden",
       true,
       false,
       Reopen{false},
       false,
       false,
       {"unminimize", "show", "set_focus"},
       false},
      {"reopen while shown", true, false, Reopen{true}, true, false, {}, false},
      {"ready", true, false, Ready{}, true, false, {}, false},
  };
  for (const auto& c : cases) {
    AppFixture fixture(c.background_running);
    fixture.state->quit_requested = c.quit_requested;
    auto window = fixture.app->add_window("main");
    window->set_state(c.window_shown, c.window_shown);
    // A copy, because the table is const and the handler marks the refusal on the event itself.
    RunEvent event = c.event;

    handle_run_event(*fixture.app, event);

    EXPECT_EQ(prevented(event), c.expect_prevented) << c.what;
    EXPECT_EQ(window->calls(), c.expect_window_calls) << c.what;
    EXPECT_EQ(fixture.state->quit_requested.load(), c.expect_quit) << c.what;
    // Only rows in which the flag goes from false to true expect an exit, with code 0. Rows that
    // start with the flag set expect no further one.
    bool newly_quit = c.expect_quit && !c.quit_requested;
    EXPECT_EQ(fixture.app->exit_codes(), newly_quit ? std::vector<int>{0} : std::vector<int>{})
        << c.what;
    EXPECT_EQ(fixture.state->background_running.load(), c.background_running) << c.what;
  }
}

TEST(HandleRunEvent, WindowFailuresAreIgnored) {
  AppFixture fixture;
  auto window = fixture.app->add_window("main");
  // Three of the four window steps fail; set_focus has no fault set. Failed calls are recorded as
  // well, which is what lets the list at the end show that each was tried.
  window->set_faults({.show = true, .hide = true, .unminimize = true});
  window->set_state(true, true, /*minimized=*/true);

  RunEvent close = CloseRequested("main");
  handle_run_event(*fixture.app, close);
  EXPECT_TRUE(prevented(close));  // still refused although hiding failed

  RunEvent open = MenuEvent{"tray-open"};
  handle_run_event(*fixture.app, open);
  // Each step is tried even when the one before failed.
  EXPECT_EQ(window->calls(), (Calls{"hide", "unminimize", "show", "set_focus"}));
}

TEST(HandleRunEvent, NoMainWindowIsNoFault) {
  AppFixture fixture;
  // Each of these events would act on the main window. Without one they must return quietly and
  // must not end the program.
  for (RunEvent event : {RunEvent(CloseRequested("main")), RunEvent(MenuEvent{"tray-open"}),
                         RunEvent(Reopen{false})}) {
    handle_run_event(*fixture.app, event);
  }
  EXPECT_TRUE(fixture.app->exit_codes().empty());
}

// The road of one run: close hides, the menu-bar item brings the window back, quit ends with 0,
// and from then on nothing is held back.
TEST(HandleRunEvent, HideShowThenQuit) {
  AppFixture fixture;
  ASSERT_TRUE(create_menu_bar_icon(*fixture.app).ok());
  auto window = fixture.app->add_window("main");

  RunEvent close = CloseRequested("main");
  handle_run_event(*fixture.app, close);
  EXPECT_TRUE(prevented(close));
  EXPECT_FALSE(*window->is_visible());
  // Refusing the close is not enough: this exit request without a code must be refused too, or the
  // program would end while its window is merely hidden.
  RunEvent last_window = ExitRequested(std::nullopt);
  handle_run_event(*fixture.app, last_window);
  EXPECT_TRUE(prevented(last_window));

  RunEvent open = MenuEvent{"tray-open"};
  handle_run_event(*fixture.app, open);
  EXPECT_TRUE(*window->is_visible());
  EXPECT_TRUE(*window->is_focused());

  // From here on quit_requested is set. The exit with code 0 would pass in any case; the close
  // request after it is what shows the flag at work.
  RunEvent quit = MenuEvent{"tray-quit"};
  handle_run_event(*fixture.app, quit);
  EXPECT_EQ(fixture.app->exit_codes(), std::vector<int>{0});
  RunEvent exit = ExitRequested(0);
  handle_run_event(*fixture.app, exit);
  EXPECT_FALSE(prevented(exit));
  RunEvent close_again = CloseRequested("main");
  handle_run_event(*fixture.app, close_again);
  EXPECT_FALSE(prevented(close_again));
}

}  // namespace
}  // namespace quorvane

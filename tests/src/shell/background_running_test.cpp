/*
 * Sends "set_background_running" through a real dispatcher and the program's command table to a
 * fake app, then checks what is left behind: the menu bar icon, the marker file, the flag in the
 * state and a possible quit. Commands run off the test's thread, so the tests block on an answer
 * box before they look at the shared state. Turning on goes icon, marker, flag, and the failure
 * tests pin down where it stops. Turning off takes the icon away, and quits as well when no window
 * is known to be shown.
 */
#include "src/shell/background_running.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "src/lib/command_table.h"
#include "src/shell/menu_bar_icon.h"
#include "src/shell/run_events.h"
#include "tests/support/answer_box.h"
#include "tests/support/app_fixture.h"

namespace quorvane {
namespace {

using nlohmann::json;
using testing::AnswerBox;
using testing::AppFixture;

// Members are destroyed in reverse order, so the dispatcher and the pool go first, while the app
// and the answer box that a running command may still use are alive.
class BackgroundRunning : public ::testing::Test {
 protected:
  // TEST_F uses the default, so background running starts out on; tests that need it off clear the
  // flag themselves.
  explicit BackgroundRunning(bool background_running = true) : fixture_(background_running) {
    window_ = fixture_.app->add_window("main");
    dispatcher_ = std::make_unique<CommandDispatcher>(build_command_table(), pool_);
    dispatcher_->attach(fixture_.app);
  }

  // Blocks until the command is answered. A fresh id for each call keeps a later answer from being
  // mistaken for an earlier one.
  AnswerBox::Answer set(const json& args) {
    int id = next_id_++;
    dispatcher_->dispatch_command({"set_background_running", args, box_.responder(id)});
    auto answer = box_.wait(id);
    EXPECT_TRUE(answer);
    // A function that returns a value cannot use ASSERT, so a missing answer becomes a failed one
    // and the caller's checks report it instead of reading an empty optional.
    return answer.value_or(AnswerBox::Answer{false, "no answer", {}, {}});
  }
  // Empty when no marker has been written, which differs from a marker that says "disabled".
  std::optional<std::string> marker() const {
    return AppFixture::read(fixture_.state->app_data_dir / "background-running");
  }
  bool has_icon() const { return fixture_.app->tray(kMenuBarIconId) != nullptr; }

  AnswerBox box_;
  AppFixture fixture_;
  std::shared_ptr<desktop::FakeWindow> window_;
  BlockingPool pool_;
  std::unique_ptr<CommandDispatcher> dispatcher_;
  int next_id_ = 0;
};

TEST_F(BackgroundRunning, TheIconCarriesItsTwoItems) {
  // One RGBA pixel is four bytes; finding 1, 2, 3, 4 again on the tray shows that its icon comes
  // from the default window icon.
  fixture_.app->set_default_window_icon(desktop::RgbaImage{1, 1, {1, 2, 3, 4}});
  ASSERT_TRUE(create_menu_bar_icon(*fixture_.app).ok());
  auto tray = fixture_.app->tray(kMenuBarIconId);
  ASSERT_TRUE(tray);
  const auto& options = tray->options();
  EXPECT_EQ(options.tooltip, "Quorvane");
  EXPECT_TRUE(options.menu_on_left_click);
  ASSERT_TRUE(options.icon);
  EXPECT_EQ(options.icon->pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  ASSERT_EQ(options.menu.size(), 2u);
  EXPECT_EQ(options.menu[0].id, "tray-open");
  EXPECT_EQ(options.menu[0].text, "Open Quorvane");
  EXPECT_EQ(options.menu[1].id, "tray-quit");
  EXPECT_EQ(options.menu[1].text, "Quit Quorvane");
  EXPECT_TRUE(options.menu[0].enabled && options.menu[1].enabled);
}

TEST_F(BackgroundRunning, TurningOnKeepsAnIconThatIsThere) {
  ASSERT_TRUE(create_menu_bar_icon(*fixture_.app).ok());  // as the setup step does
  ASSERT_TRUE(create_menu_bar_icon(*fixture_.app).ok());
  auto answer = set({{"enabled", true}});
  EXPECT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "null");
  // Two direct calls and the command each had a chance to create an icon, yet one creation is
  // counted.
  EXPECT_EQ(fixture_.app->tray_creations(), 1);
  EXPECT_EQ(marker(), "enabled\n");
  EXPECT_TRUE(fixture_.state->background_running.load());
}

TEST_F(BackgroundRunning, TurningOffWhileShownRemovesTheIconAndStays) {
  ASSERT_TRUE(create_menu_bar_icon(*fixture_.app).ok());
  // The window from the fixture was not hidden, so the program stays reachable without the icon
  // and must not quit.
  auto answer = set({{"enabled", false}});
  EXPECT_TRUE(answer.ok) << answer.payload;
  EXPECT_FALSE(has_icon());
  EXPECT_EQ(marker(), "disabled\n");
  EXPECT_FALSE(fixture_.state->background_running.load());
  EXPECT_FALSE(fixture_.state->quit_requested.load());
  EXPECT_TRUE(fixture_.app->exit_codes().empty());

  // Closing the window now ends the program: nothing is held back.
  desktop::RunEvent close = desktop::CloseRequested("main");
  // The handler marks the event it is given by reference, so the same object is read afterwards.
  handle_run_event(*fixture_.app, close);
  EXPECT_FALSE(std::get<desktop::CloseRequested>(close).prevented());
  desktop::RunEvent exit = desktop::ExitRequested(std::nullopt);
  handle_run_event(*fixture_.app, exit);
  EXPECT_FALSE(std::get<desktop::ExitRequested>(exit).prevented());
}

// Without a shown window and without the icon nothing could bring the program back: it quits.
TEST_F(BackgroundRunning, TurningOffWithoutAShownWindowQuits) {
  struct Case {
    const char* what;
    bool window_exists;
    bool visible;
    bool visibility_unreadable;
  };
  const Case cases[] = {
      {"hidden", true, false, false},
      {"visibility cannot be read", true, true, true},
      {"no window", false, false, false},
  };
  for (const auto& c : cases) {
    // A fresh app for each case, because a quit request and the recorded exit codes would carry
    // over into the next one.
    AppFixture fixture;
    if (c.window_exists) {
      auto window = fixture.app->add_window("main");
      window->set_state(c.visible, false);
      // In the unreadable case the window is visible but asking it fails; a failed reading counts
      // as not shown.
      window->set_faults({.is_visible = c.visibility_unreadable});
    }
    ASSERT_TRUE(create_menu_bar_icon(*fixture.app).ok());
    CommandDispatcher dispatcher(build_command_table(), pool_);
    dispatcher.attach(fixture.app);
    AnswerBox box;
    dispatcher.dispatch_command({"set_background_running", {{"enabled", false}}, box.responder()});
    auto answer = box.wait();
    ASSERT_TRUE(answer) << c.what;
    EXPECT_TRUE(answer->ok) << c.what;
    EXPECT_EQ(answer->payload, "null") << c.what;
    EXPECT_TRUE(fixture.state->quit_requested.load()) << c.what;
    // Exactly one exit, with code 0: a second request would make the list longer and fail here.
    EXPECT_EQ(fixture.app->exit_codes(), std::vector<int>{0}) << c.what;
    EXPECT_FALSE(fixture.app->tray(kMenuBarIconId)) << c.what;
    EXPECT_FALSE(fixture.state->background_running.load()) << c.what;
  }
}

TEST_F(BackgroundRunning, AnIconThatCannotBeCreatedChangesNothing) {
  // Cleared first, since the flag starts on and a wrong change to true would go unnoticed.
  fixture_.state->background_running = false;
  fixture_.app->set_fail_create_tray(true);
  auto answer = set({{"enabled", true}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "The menu bar icon could not be created.");
  // No marker at all: the icon is tried before anything is written.
  EXPECT_EQ(marker(), std::nullopt);
  EXPECT_FALSE(fixture_.state->background_running.load());
}

TEST_F(BackgroundRunning, AFailedSaveKeepsTheFlagAndTheIcon) {
  fixture_.state->background_running = false;
  // A file where the application-data directory's parent should be.
  std::filesystem::create_directories(fixture_.root / "Library");
  std::ofstream(fixture_.root / "Library" / "Application Support") << "x";

  auto answer = set({{"enabled", true}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "Background running could not be saved.");
  EXPECT_FALSE(fixture_.state->background_running.load());
  // The icon was made before the save failed and is left in place, although the flag stays off.
  EXPECT_TRUE(has_icon());

  // Once the directory can be written, turning it on succeeds without a second icon.
  std::filesystem::remove(fixture_.root / "Library" / "Application Support");
  answer = set({{"enabled", true}});
  EXPECT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(fixture_.app->tray_creations(), 1);
  EXPECT_EQ(marker(), "enabled\n");
  EXPECT_TRUE(fixture_.state->background_running.load());
}

TEST_F(BackgroundRunning, BadArgumentsChangeNothing) {
  // A missing key, a string and a number: neither "false" nor 0 is converted to a boolean.
  for (const json& args : {json::object(), json{{"enabled", "false"}}, json{{"enabled", 0}}}) {
    auto answer = set(args);
    EXPECT_FALSE(answer.ok);
    // Searching backwards from position 0 can match only at the start, so this compares the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(answer.payload.rfind("invalid argument \"enabled\" for command "
                                   "\"set_background_running\": ",
                                   0),
              0u)
        << answer.payload;
  }
  EXPECT_EQ(marker(), std::nullopt);
  EXPECT_FALSE(has_icon());
  // The flag is still on from the start, so taking any of these arguments as false would show
  // here.
  EXPECT_TRUE(fixture_.state->background_running.load());
  EXPECT_FALSE(fixture_.state->quit_requested.load());
}

}  // namespace
}  // namespace quorvane

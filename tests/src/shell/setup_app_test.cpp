/*
 * Checks the contents of the application menu and the order in which setup_app builds the program:
 * menu, main window, menu-bar icon, notification clicks, poller thread. The tests pass in hooks
 * from a Recorder, which notes each step, while a fake setup handle keeps the menu and the window
 * options. Failures are injected through both, to show which ones end the setup and which ones it
 * survives.
 */
#include "src/shell/setup_app.h"

#include <gtest/gtest.h>

#include "platform/desktop/fake_app_handle.h"

namespace quorvane {
namespace {

using Kind = desktop::MenuItem::Kind;

std::shared_ptr<AppState> make_state(bool background_running) {
  StartupValues values;
  values.background_running = background_running;
  return std::make_shared<AppState>(std::move(values));
}

// Takes the place of the icon, click, poller and thread functions and notes their calls in order.
// The hooks hold a pointer to this object, so it has to outlive the setup_app call.
struct Recorder {
  std::vector<std::string> steps;
  bool icon_fails = false;
  bool thread_fails = false;

  SetupHooks hooks() {
    SetupHooks hooks;
    hooks.create_menu_bar_icon = [this](desktop::AppHandle& app) -> Status {
      // Looks for the main window at the moment of the call, so the recorded text itself tells
      // whether the window came first.
      steps.push_back(app.window("main") ? "icon after window" : "icon before window");
      if (icon_fails) return Failure{"The menu bar icon could not be created."};
      return {};
    };
    hooks.register_notification_click = [this](std::shared_ptr<desktop::AppHandle> app) {
      steps.push_back(app ? "click" : "click without app");
    };
    hooks.run_notification_poller = [this](std::shared_ptr<desktop::AppHandle>) {
      steps.push_back("poller ran");
    };
    hooks.start_thread = [this](const char* name, std::function<void()> body) {
      steps.push_back(std::string("start ") + name);
      // The start is already noted but the body does not run, so a failed thread shows as a start
      // without "poller ran" behind it.
      if (thread_fails) return false;
      body();  // run inline: the order is what matters here
      return true;
    };
    return hooks;
  }
};

TEST(ApplicationMenu, ThreeSubmenusInOrder) {
  auto menu = application_menu("Quorvane");
  ASSERT_EQ(menu.size(), 3u);
  auto kinds = [](const desktop::Submenu& submenu) {
    std::vector<Kind> out;
    for (const auto& item : submenu.items) out.push_back(item.kind);
    return out;
  };
  EXPECT_EQ(menu[0].title, "Quorvane");
  EXPECT_EQ(kinds(menu[0]), (std::vector<Kind>{Kind::about, Kind::separator, Kind::hide,
                                               Kind::hide_others, Kind::separator, Kind::custom}));
  const auto& quit = menu[0].items.back();
  // The run event tests send this same id to handle_run_event. If it changes in one place only,
  // the menu item no longer leads to a quit.
  EXPECT_EQ(quit.id, "quit-quorvane");
  EXPECT_EQ(quit.text, "Quit Quorvane");
  EXPECT_EQ(quit.accelerator, "CmdOrCtrl+Q");
  EXPECT_TRUE(quit.enabled);
  EXPECT_EQ(menu[1].title, "Edit");
  EXPECT_EQ(kinds(menu[1]), (std::vector<Kind>{Kind::undo, Kind::redo, Kind::separator, Kind::cut,
                                               Kind::copy, Kind::paste, Kind::select_all}));
  EXPECT_EQ(menu[2].title, "Window");
  EXPECT_EQ(kinds(menu[2]),
            (std::vector<Kind>{Kind::minimize, Kind::separator, Kind::close_window}));
  for (const auto& submenu : menu) EXPECT_TRUE(submenu.enabled) << submenu.title;
}

TEST(SetupApp, BuildsMenuWindowIconClicksAndPollerInOrder) {
  auto app = std::make_shared<desktop::FakeAppHandle>();
  desktop::FakeSetupHandle setup(app);
  auto state = make_state(true);
  Recorder recorder;
  ASSERT_TRUE(setup_app(setup, *state, recorder.hooks()).ok());
  ASSERT_TRUE(setup.menu().has_value());
  EXPECT_EQ(setup.menu()->size(), 3u);
  ASSERT_TRUE(setup.window_options().has_value());
  EXPECT_EQ(setup.window_options()->label, "main");
  EXPECT_EQ(recorder.steps,
            (std::vector<std::string>{"icon after window", "click", "start quorvane-notifications",
                                      "poller ran"}));
}

TEST(SetupApp, OutcomesOfFailuresAndSettings) {
  // The first flag is a setting, the next four inject failures. An empty error means that setup
  // succeeds, which it does even when the icon or the poller thread fails; a failing menu or
  // window ends it before any hook is called.
  struct Case {
    const char* name;
    bool background_running;
    bool menu_fails;
    bool window_fails;
    bool icon_fails;
    bool thread_fails;
    std::optional<std::string> error;
    std::vector<std::string> steps;
    std::string stderr_text;
  } cases[] = {
      {"background running off: no icon",
       false,
       false,
       false,
       false,
       false,
       std::nullopt,
       {"click", "start quorvane-notifications", "poller ran"},
       ""},
      {"menu fails: nothing else happens",
       true,
       true,
       false,
       false,
       false,
       "The application menu could not be created.",
       {},
       ""},
      {"window fails: the framework's error",
       true,
       false,
       true,
       false,
       false,
       "fake window failure",
       {},
       ""},
      {"icon fails: reported, setup goes on",
       true,
       false,
       false,
       true,
       false,
       std::nullopt,
       {"icon after window", "click", "start quorvane-notifications", "poller ran"},
       "Quorvane menu bar: The menu bar icon could not be created.\n"},
      {"poller thread fails: ignored",
       true,
       false,
       false,
       false,
       true,
       std::nullopt,
       {"icon after window", "click", "start quorvane-notifications"},
       ""},
  };
  for (const auto& c : cases) {
    auto app = std::make_shared<desktop::FakeAppHandle>();
    desktop::FakeSetupHandle setup(app);
    setup.fail_menu = c.menu_fails;
    setup.fail_window = c.window_fails;
    auto state = make_state(c.background_running);
    Recorder recorder;
    recorder.icon_fails = c.icon_fails;
    recorder.thread_fails = c.thread_fails;
    ::testing::internal::CaptureStderr();
    // Nothing else runs between the start and the end of the capture, so the text compared below
    // was written during this call.
    Status status = setup_app(setup, *state, recorder.hooks());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status.ok(), !c.error.has_value()) << c.name;
    if (c.error) {
      EXPECT_EQ(status.error(), *c.error) << c.name;
    }
    EXPECT_EQ(recorder.steps, c.steps) << c.name;
    EXPECT_EQ(err, c.stderr_text) << c.name;
    // The window is missing when its own creation failed, and also when the menu failed, since the
    // menu comes first and stops the rest.
    EXPECT_EQ(app->window("main") != nullptr, !c.menu_fails && !c.window_fails) << c.name;
  }
}

}  // namespace
}  // namespace quorvane

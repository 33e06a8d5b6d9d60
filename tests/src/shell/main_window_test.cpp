#include "src/shell/main_window.h"

#include <gtest/gtest.h>

#include "platform/desktop/fake_app_handle.h"

namespace quorvane {
namespace {

TEST(IsAppOrigin, Addresses) {
  struct Case {
    const char* address;
    bool allowed;
  } cases[] = {
      // Both own schemes, any host and path.
      {"quorvane://localhost/", true},
      {"quorvane://localhost/changes/1?x=1#y", true},
      {"quorvane://anything/reports", true},
      {"quorvane-asset://localhost/file.png", true},
      {"QUORVANE://localhost/", true},  // schemes are case-insensitive
      // A user name or a password is refused, even on the own schemes.
      {"quorvane://user@localhost/", false},
      {"quorvane-asset://:secret@localhost/", false},
      // Their ".localhost" names are ordinary addresses of this machine, which any local process
      // can serve on any port: nothing of the program's is there.
      {"http://quorvane.localhost/", false},
      {"https://quorvane.localhost/index.html", false},
      {"http://quorvane.localhost:47311/", false},
      {"http://quorvane-asset.localhost/x.png", false},
      {"https://QUORVANE.localhost:8443/x", false},
      {"http://quorvane.localhost./", false},
      // Loopback pages are any local process's: whatever serves them would replace the
      // interface, so without a development run none is shown, on any port.
      {"https://localhost:8443/some/path?q=1#f", false},
      {"http://127.0.0.1:1420/", false},
      {"http://127.0.0.1/", false},
      {"http://LOCALHOST/", false},
      {"http://0x7f.0.0.1/", false},
      {"http://[::1]/", false},
      {"http://[::1]:1420/", false},
      {"http://0.0.0.0/", false},
      {"http://127.0.0.2/", false},
      // Everything else.
      {"http://example.com/", false},
      {"https://quorvane.localhost.example.com/", false},
      {"https://localhost.example/", false},
      {"https://sub.quorvane.localhost/", false},
      {"ws://localhost/", false},
      {"file:///etc/passwd", false},
      {"data:text/html,hi", false},
      {"blob:quorvane://localhost/0f8fad5b-d9cb-469f-a165-70867728950e", false},
      {"about:blank", false},
      {"javascript:alert(1)", false},
      {"/relative/path", false},
      {"", false},
      {"http://", false},
      {"not a url", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_app_origin(c.address), c.allowed) << c.address;
    EXPECT_EQ(allow_navigation(c.address), c.allowed) << c.address;
  }
}

// A development run shows the pages of its development address: that one origin, and no other
// loopback page.
TEST(IsAppOrigin, ADevelopmentRunAddsOnlyItsOwnOrigin) {
  const std::string development = "http://127.0.0.1:1420";
  struct Case {
    const char* address;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:1420/", true},
      {"http://127.0.0.1:1420/changes/1?x=1#y", true},
      {"quorvane://localhost/", true},
      {"http://quorvane.localhost/", false},
      {"http://quorvane.localhost:1420/", false},
      {"http://127.0.0.1:1421/", false},
      {"http://127.0.0.1/", false},
      {"https://127.0.0.1:1420/", false},
      {"http://localhost:1420/", false},
      {"http://[::1]:1420/", false},
      {"http://user@127.0.0.1:1420/", false},
      {"http://:secret@127.0.0.1:1420/", false},
      {"ws://127.0.0.1:1420/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_app_origin(c.address, development), c.allowed) << c.address;
  }
}

TEST(MainWindowOptions, Settings) {
  auto options = main_window_options();
  EXPECT_EQ(options.label, "main");
  EXPECT_EQ(options.title, "Quorvane");
  EXPECT_EQ(options.width, 1280);
  EXPECT_EQ(options.height, 800);
  EXPECT_TRUE(options.resizable);
  EXPECT_EQ(options.path, "/index.html");
  ASSERT_TRUE(options.allow_navigation);
  EXPECT_FALSE(options.allow_navigation("https://example.com/"));
  EXPECT_TRUE(options.allow_navigation("quorvane://localhost/settings"));
}

TEST(ShowMainWindow, UnminimizesShowsAndFocusesEvenWhenAStepFails) {
  desktop::FakeAppHandle app;
  auto window = app.add_window("main");
  window->set_state(false, false, true);
  show_main_window(app);
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"unminimize", "show", "set_focus"}));
  EXPECT_TRUE(window->is_visible().value());
  EXPECT_TRUE(window->is_focused().value());

  auto failing = std::make_shared<desktop::FakeAppHandle>();
  auto broken = failing->add_window("main");
  broken->set_state(false, false, true);
  broken->set_faults({.show = false, .hide = false, .unminimize = true});
  show_main_window(*failing);
  EXPECT_EQ(broken->calls(), (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST(ShowMainWindow, WithoutAWindowNothingHappens) {
  desktop::FakeAppHandle app;
  auto other = app.add_window("settings");
  show_main_window(app);
  EXPECT_TRUE(other->calls().empty());
  EXPECT_EQ(main_window(app), nullptr);
}

}  // namespace
}  // namespace quorvane

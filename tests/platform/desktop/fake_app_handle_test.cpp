/*
 * Exercises the fake application handle that other desktop tests rely on, first under load from
 * four threads sharing one handle and one window, then for its typed state store. The threads
 * overlap on the window and the event list but each uses its own tray id, so the final totals can
 * be predicted exactly.
 */
#include "platform/desktop/fake_app_handle.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quorvane::desktop {
namespace {

// Other modules' concurrency tests drive the fake from several threads at once (poller, banner
// clicks, commands); it must hold up under ThreadSanitizer.
TEST(FakeAppHandle, SharedAcrossThreads) {
  auto app = std::make_shared<FakeAppHandle>();
  auto window = app->add_window("main");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([app, t] {
      for (int i = 0; i < 200; ++i) {
        if (auto w = app->window("main")) {
          (void)w->is_visible();
          (void)w->show();
        }
        (void)app->emit("native-notification-open", {{"n", i}});
        auto id = "tray-" + std::to_string(t);
        TrayOptions options;
        options.id = id;
        (void)app->create_tray(options);
        app->remove_tray(id);
        app->run_on_main_and_wait([] {});
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Four threads each emit 200 times, so a lost update would show as fewer than 800.
  EXPECT_EQ(app->events().size(), 800u);
  EXPECT_EQ(app->tray_creations(), 800);
  EXPECT_EQ(app->find_tray("tray-0"), nullptr);
}

TEST(FakeAppHandle, StateManagerHoldsOneValuePerType) {
  FakeAppHandle app;
  struct Thing {
    int value;
  };
  EXPECT_EQ(app.state().get<Thing>(), nullptr);
  EXPECT_TRUE(app.state().manage(std::make_shared<Thing>(Thing{1})));
  // The second value of a type is refused and the first one stays, as the next line confirms.
  EXPECT_FALSE(app.state().manage(std::make_shared<Thing>(Thing{2})));
  EXPECT_EQ(app.state().get<Thing>()->value, 1);
}

}  // namespace
}  // namespace quorvane::desktop

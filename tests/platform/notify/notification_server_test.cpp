// Runs inside scripts/session-run, where the session bus starts dunst on first use.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/notify/notification_service.h"
#include "tests/support/eventually.h"

namespace quorvane::notify {
namespace {

using namespace std::chrono_literals;

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

int displayed_count() {
  try {
    return std::stoi(run("dunstctl count displayed 2>/dev/null"));
  } catch (...) {
    return -1;
  }
}

// Waits until dunst shows `count` banners (it draws them a moment after taking them). Bounded by
// time, not by a number of looks: each look starts a process, which a busy machine can make slow.
bool wait_displayed(int count) {
  return testing::eventually([&] { return displayed_count() == count; });
}

struct Clicks {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<ClickReport> reports;

  ClickListener listener() {
    return [this](const ClickReport& r) {
      std::lock_guard lock(mutex);
      reports.push_back(r);
      arrived.notify_all();
    };
  }
  std::vector<ClickReport> wait_for(std::size_t n) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, 10s, [&] { return reports.size() >= n; });
    return reports;
  }
};

class NotificationServerTest : public ::testing::Test {
 protected:
  // One service for the whole suite, as in the program: the click reports go to the first
  // service's thread.
  static void SetUpTestSuite() {
    started() = start_session_bus_notification_service();
    started()->add_click_listener(clicks().listener());
  }
  static void TearDownTestSuite() { started().reset(); }
  static std::shared_ptr<NotificationService>& started() {
    static std::shared_ptr<NotificationService> service;
    return service;
  }
  static NotificationService& service() { return *started(); }
  static Clicks& clicks() {
    static Clicks c;
    return c;
  }
  void SetUp() override {
    ASSERT_EQ(service().availability(false), ServerAvailability::granted);
    run("dunstctl close-all");
    ASSERT_TRUE(wait_displayed(0));
  }
};

TEST_F(NotificationServerTest, ServerThatAnswersMeansGrantedInBothModes) {
  EXPECT_EQ(service().availability(true), ServerAvailability::granted);
  EXPECT_EQ(service().availability(false), ServerAvailability::granted);
}

TEST_F(NotificationServerTest, ClickOnBannerReportsTapWithItsNamedValues) {
  Banner banner{"Pricing page changed",
                "Change: Acme",
                {{"notificationId", "0b6f1f3e-0000-4000-8000-000000000001"},
                 {"changeId", "0b6f1f3e-0000-4000-8000-000000000002"},
                 {"workspaceId", "a1b2c3d4-0000-4000-8000-00000000000a"}}};
  ASSERT_TRUE(service().show(banner));
  ASSERT_TRUE(wait_displayed(1));
  const std::size_t before = clicks().wait_for(0).size();

  run("dunstctl action 0");

  auto reports = clicks().wait_for(before + 1);
  ASSERT_EQ(reports.size(), before + 1);
  const ClickReport& click = reports.back();
  EXPECT_EQ(click.action, "tap");
  ASSERT_TRUE(click.banner.has_value());
  EXPECT_EQ(click.banner->title, banner.title);
  EXPECT_EQ(click.banner->body, banner.body);
  EXPECT_EQ(click.banner->extras, banner.extras);
}

TEST_F(NotificationServerTest, BodyIsEscapedForServersThatReadMarkup) {
  // dunst reads bodies as markup: "<b>" must arrive escaped so that it is shown as written. The
  // title is never markup and goes as it is.
  Banner banner{"Q3 <pricing> & plans", "Intelligence: Acme <b>50%</b> & more", {}};
  ASSERT_TRUE(service().show(banner));
  ASSERT_TRUE(wait_displayed(1));
  run("dunstctl close");
  ASSERT_TRUE(wait_displayed(0));

  auto history = nlohmann::json::parse(run("dunstctl history"), nullptr, false);
  ASSERT_FALSE(history.is_discarded());
  const auto& entries = history["data"][0];
  ASSERT_FALSE(entries.empty());
  const auto& newest = entries[0];
  EXPECT_EQ(newest["summary"]["data"], banner.title);
  EXPECT_EQ(newest["body"]["data"], "Intelligence: Acme &lt;b&gt;50%&lt;/b&gt; &amp; more");
  EXPECT_EQ(newest["appname"]["data"], "Quorvane");
}

TEST_F(NotificationServerTest, BannerThatIsNotUtf8IsRefused) {
  EXPECT_FALSE(service().show(Banner{"ok", "bad \xff byte", {}}));
  EXPECT_FALSE(service().show(Banner{"bad \xc3", "ok", {}}));
  EXPECT_TRUE(wait_displayed(0));
}

}  // namespace
}  // namespace quorvane::notify

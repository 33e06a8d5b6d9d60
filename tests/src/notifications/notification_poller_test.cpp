/*
 * Drives the poller against a fake service process, with a fake window and banner service but a
 * real notification file in a temporary directory. Each poll asks for a token, fetches a page,
 * shows banners and saves the delivered ids. The first poll of a fresh or woken poller only
 * records what is there, so tests that expect banners poll once before they add notices. Most
 * tests call poll() directly; the last one runs the poller's own loop on a thread.
 */
#include "src/notifications/notification_poller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/desktop/fake_app_handle.h"
#include "platform/notify/fake_notification_service.h"
#include "src/notifications/notification_commands.h"
#include "src/notifications/notification_file.h"
#include "src/shell/private_state_files.h"
#include "src/signin/token_cache.h"
#include "src/signin/unix_clock.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_service_process.h"
#include "tests/support/temporary_directory.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using notify::ServerAvailability;
using testing::eventually;

const std::string kWorkspaceA = "a1b2c3d4-0000-4000-8000-00000000000a";
const std::string kWorkspaceB = "b1b2c3d4-0000-4000-8000-00000000000b";
const std::string kNotices = "/v1/notifications";

// The static local starts one process on first use and every later test shares it, so its notices,
// tokens and scripted failures last until SetUp resets them.
testing::FakeServiceProcess& fake() {
  static testing::FakeServiceProcess process;
  return process;
}

std::string uuid(int n) {
  char buffer[37];
  std::snprintf(buffer, sizeof buffer, "0b6f1f3e-0000-4000-8000-%012d", n);
  return buffer;
}

nlohmann::json notice(int n, const std::string& kind = "change") {
  return {{"id", uuid(n)},
          {"kind", kind},
          {"changeId", uuid(1000 + n)},
          {"title", "Title " + std::to_string(n)},
          {"companyName", "Acme"},
          {"summary", "Summary " + std::to_string(n)}};
}

// Both sides of a poll can be reached from here: the helpers change what the service, token source
// or file offers, and banner_ids() and delivered() tell what the poller did with it.
class NotificationPollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake().started()) << "the fake service did not start";
    // The reset must come before the tokens are registered, as it is there to clear what an
    // earlier test left in the shared process.
    fake().control("reset");
    fake().control("token", {{"token", "token-a"}, {"organization", "org-a"}});
    fake().control("token", {{"token", "token-b"}, {"organization", "org-b"}});
    StartupValues values;
    values.api_base_url = fake().url();
    values.api_client = make_api_client();
    values.app_data_dir = dir_;
    state_ = std::make_shared<AppState>(std::move(values));
    app_->state().manage(state_);
    // Hidden and unfocused, so that banners are not held back unless a test focuses the window.
    window_->set_state(/*visible=*/false, /*focused=*/false);
    set_kinds(true, true);
    poller_ = make_poller();
  }
  // The interval matters only to run(), which waits between polls; tests that call poll() directly
  // never wait for it.
  std::unique_ptr<NotificationPoller> make_poller(std::chrono::milliseconds interval = 20s) {
    PollerOptions options;
    options.interval = interval;
    // The lambda reads the token afresh on each call, so set_token() takes effect at the next
    // poll. It captures the fixture, which must therefore outlive the poller.
    options.access_token = [this](AppState&) -> std::optional<std::string> {
      std::lock_guard lock(token_mutex_);
      return token_;
    };
    return std::make_unique<NotificationPoller>(state_, app_, service_, std::move(options));
  }
  void set_token(std::optional<std::string> token) {
    std::lock_guard lock(token_mutex_);
    token_ = std::move(token);
  }
  void set_kinds(bool changes, bool intelligence) {
    // Held over both the read and the write, so that a save made by a poller in between cannot be
    // lost. Starting from the file's present content keeps its delivered lists while the two
    // choices change.
    std::lock_guard lock(settings_file_lock);
    NativeFile file = read_notification_file(notification_file_path(dir_)).value_or(NativeFile{});
    file.changes = changes;
    file.intelligence = intelligence;
    ASSERT_TRUE(write_notification_file(notification_file_path(dir_), file).ok());
  }
  void add(std::vector<nlohmann::json> notices, const std::string& organization = "org-a") {
    fake().control("notifications/add", {{"organization", organization}, {"notices", notices}});
  }
  void script(const nlohmann::json& body) {
    fake().control("notifications/script", {{"body", body}});
  }
  // Polls once; the first poll of a fresh poller records what is there.
  void poll() { ASSERT_TRUE(poller_->poll()); }
  // Covers all banners since the test began, in the order shown, so tests that look at one poll
  // must set aside the earlier ones.
  std::vector<std::string> banner_ids() const {
    std::vector<std::string> ids;
    for (const auto& banner : service_.shown()) {
      ids.push_back(banner.extras.at("notificationId").get<std::string>());
    }
    return ids;
  }
  // Reads the file itself, so a test sees what was really saved and not what the poller holds in
  // memory.
  std::set<std::string> delivered(const std::string& workspace = kWorkspaceA) const {
    return read_delivered(notification_file_path(dir_), workspace);
  }

  testing_support::TemporaryDirectory temporary_{"notification-poller"};
  fs::path dir_ = temporary_.path();
  std::shared_ptr<AppState> state_;
  std::shared_ptr<desktop::FakeAppHandle> app_ = std::make_shared<desktop::FakeAppHandle>();
  std::shared_ptr<desktop::FakeWindow> window_ = app_->add_window("main");
  notify::FakeNotificationService service_;
  std::mutex token_mutex_;
  std::optional<std::string> token_ = "token-a";
  // Declared last and so destroyed first, while the mutex, token and banner service it refers to
  // still exist.
  std::unique_ptr<NotificationPoller> poller_;
};

TEST_F(NotificationPollerTest, FirstPollRecordsThenANewNoticeIsShownOnce) {
  add({notice(1), notice(2)});
  poll();
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_EQ(delivered(), (std::set<std::string>{uuid(1), uuid(2)}));
  EXPECT_EQ(state_->workspace_id.get(), kWorkspaceA);

  add({notice(3, "intelligence")});
  poll();
  // The second poll meets the same notice again. It was recorded after the first, so only one
  // banner is expected.
  poll();
  ASSERT_EQ(banner_ids(), (std::vector<std::string>{uuid(3)}));
  const auto banner = service_.shown()[0];
  EXPECT_EQ(banner.title, "Title 3");
  EXPECT_EQ(banner.body, "Intelligence: Summary 3");
  EXPECT_EQ(banner.extras.at("workspaceId"), kWorkspaceA);
  EXPECT_EQ(banner.extras.at("changeId"), uuid(1003));
  EXPECT_TRUE(delivered().count(uuid(3)));

  // The request as the service sees it.
  auto log = fake().control("log", {}, "GET");
  const auto& last = log.back();
  EXPECT_EQ(last["method"], "GET");
  EXPECT_EQ(last["query"], "?limit=20&offset=0");
  EXPECT_EQ(last["headers"]["accept"], "application/json");
  EXPECT_EQ(last["headers"]["authorization"], "Bearer token-a");
  EXPECT_EQ(last["headers"]["x-quorvane-request"], "1");
}

TEST_F(NotificationPollerTest, BothKindsOffSendsNothingUntilTurnedOn) {
  set_kinds(false, false);
  add({notice(1)});
  poll();
  EXPECT_EQ(fake().requests_to(kNotices), 0);
  // With both kinds off the poll ends before it even asks the banner service about permission.
  EXPECT_EQ(service_.queries(), 0);

  // Turning a kind on wakes the poller: its next poll records only.
  ASSERT_TRUE(set_native_notifications(*state_, service_, true, false).ok());
  poll();
  EXPECT_EQ(fake().requests_to(kNotices), 1);
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_EQ(delivered(), (std::set<std::string>{uuid(1)}));

  add({notice(2), notice(3, "intelligence")});
  poll();
  EXPECT_EQ(banner_ids(), (std::vector<std::string>{uuid(2)}));
  // The intelligence notice was not wanted and is not recorded either.
  EXPECT_FALSE(delivered().count(uuid(3)));
}

TEST_F(NotificationPollerTest, WakeDuringTheRequestDropsTheReplyAndRecordsNext) {
  add({notice(1)});
  poll();
  add({notice(2)});
  // Cleared by hand so that a reply wrongly taken would show: it would set the workspace back to
  // A.
  state_->workspace_id.set(std::nullopt);
  fake().control("fail", {{"path", kNotices}, {"held", true}});
  // Counted before the thread starts, since the waker tells that the request has arrived by the
  // count moving away from this value.
  const int before = fake().requests_to(kNotices);
  std::thread waker([&] {
    // Wake once the request is in flight, then let the fake answer it.
    eventually([&] { return fake().requests_to(kNotices) != before; });
    // The wake must come before the release. In the other order the reply could be handled before
    // the wake, and the poll would be an ordinary one that shows notice 2.
    wake_poller(*state_);
    fake().control("release");
  });
  poll();
  waker.join();
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_EQ(state_->workspace_id.get(), std::nullopt);  // the dropped reply set nothing

  poll();  // after the wake: records only
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_TRUE(delivered().count(uuid(2)));
  EXPECT_EQ(state_->workspace_id.get(), kWorkspaceA);
}

TEST_F(NotificationPollerTest, FocusedWindowRecordsWithoutBannerThenOrLater) {
  poll();
  window_->set_state(true, true);
  add({notice(1)});
  poll();
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_TRUE(delivered().count(uuid(1)));

  window_->set_state(false, false);
  // Notice 1 was recorded while the window had focus, so losing focus does not bring its banner
  // back.
  poll();
  EXPECT_TRUE(service_.shown().empty());

  // Visible without focus, or a window whose state cannot be read, is not focused.
  window_->set_state(true, false);
  add({notice(2)});
  poll();
  // Set to focused first, so that the failing query is the only reason for notice 3 to get a
  // banner.
  window_->set_state(true, true);
  window_->set_faults({.is_focused = true});
  add({notice(3)});
  poll();
  EXPECT_EQ(banner_ids(), (std::vector<std::string>{uuid(2), uuid(3)}));
}

TEST_F(NotificationPollerTest, AfterSignOutNothingIsSentAndTheWorkspaceIsCleared) {
  add({notice(1)});
  poll();
  ASSERT_EQ(state_->workspace_id.get(), kWorkspaceA);

  set_token(std::nullopt);
  wake_poller(*state_);
  const int before = fake().requests_to(kNotices);
  // Two polls without a token: neither sends a request, and the workspace left from the signed-in
  // time is gone afterwards.
  poll();
  poll();
  EXPECT_EQ(fake().requests_to(kNotices), before);
  EXPECT_EQ(state_->workspace_id.get(), std::nullopt);

  // Signed in again (to another organization): the first poll records only.
  add({notice(2)}, "org-b");
  set_token("token-b");
  wake_poller(*state_);
  poll();
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_EQ(state_->workspace_id.get(), kWorkspaceB);
  EXPECT_EQ(delivered(kWorkspaceB), (std::set<std::string>{uuid(2)}));
}

TEST_F(NotificationPollerTest, AnotherWorkspaceInTheReplyMakesARecordingPoll) {
  poll();
  add({notice(1)});
  // Only the reply names the new workspace; no wake is sent. The poller has to notice the change
  // itself and record notice 1 instead of showing it as new.
  fake().control("notifications/workspace", {{"workspace", kWorkspaceB}});
  poll();
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_EQ(state_->workspace_id.get(), kWorkspaceB);
  EXPECT_TRUE(delivered(kWorkspaceB).count(uuid(1)));
}

TEST_F(NotificationPollerTest, ReplyWithoutWorkspaceOrWithOtherStatusIsIgnored) {
  poll();
  add({notice(1)});
  fake().control("notifications/workspace", {{"workspace", nullptr}});
  poll();
  fake().control("notifications/workspace", {{"workspace", "not-a-uuid"}});
  poll();
  // A valid workspace is restored before the failure is set up, so the status 500 alone is the
  // reason for ignoring the third reply.
  fake().control("notifications/workspace", {{"workspace", kWorkspaceA}});
  fake().control("fail", {{"path", kNotices}, {"status", 500}});
  poll();
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_EQ(state_->workspace_id.get(), kWorkspaceA);  // unchanged by the ignored replies

  // The ignored replies neither recorded notice 1 nor turned this into a recording poll, so the
  // notice still gets its banner.
  poll();  // an ordinary poll again: the notice is new
  EXPECT_EQ(banner_ids(), (std::vector<std::string>{uuid(1)}));
}

// One unreadable notice discards its whole page, including the good notices 1 and 2, whereas an
// unknown kind drops only that notice. Ids are lowered before they are compared, shown or saved.
TEST_F(NotificationPollerTest, PagesAreReadAsAWhole) {
  poll();
  // The banners are those expected from this page alone, not the running total.
  struct Case {
    const char* name;
    nlohmann::json page;
    std::vector<std::string> banners;
  };
  auto upper = notice(4);
  upper["id"] = "0B6F1F3E-0000-4000-8000-000000000004";
  auto capital_kind = notice(5, "Change");
  auto null_title = notice(6);
  null_title["title"] = nullptr;
  const std::vector<Case> cases = {
      {"a null title spoils the page", {{"notifications", {notice(1), notice(2), null_title}}}, {}},
      {"kind with a capital is dropped", {{"notifications", {capital_kind}}}, {}},
      {"upper-case id is lowered", {{"notifications", {upper}}}, {uuid(4)}},
      {"same id twice gives one banner", {{"notifications", {notice(7), notice(7)}}}, {uuid(7)}},
      {"not JSON", "{\"notifications\":[", {}},
  };
  for (const auto& c : cases) {
    const std::size_t before = service_.shown().size();
    script(c.page);
    poll();
    std::vector<std::string> ids = banner_ids();
    // Cuts off the banners of earlier cases, since the fake keeps one growing list for the whole
    // test.
    ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(ids, c.banners) << c.name;
  }
  EXPECT_FALSE(delivered().count(uuid(1)));  // nothing of the spoiled page was recorded
  EXPECT_TRUE(delivered().count(uuid(4)));
  EXPECT_FALSE(delivered().count("0B6F1F3E-0000-4000-8000-000000000004"));
}

TEST_F(NotificationPollerTest, BannerThatFailsIsOfferedAgain) {
  poll();
  add({notice(1)});
  service_.set_refuse_banners(true);
  poll();
  // A refused banner leaves its id unrecorded, which is what lets the next poll offer the notice
  // again.
  EXPECT_FALSE(delivered().count(uuid(1)));
  service_.set_refuse_banners(false);
  poll();
  EXPECT_EQ(banner_ids(), (std::vector<std::string>{uuid(1)}));
  // One refused call and one accepted call, although only the accepted one appears among the shown
  // banners.
  EXPECT_EQ(service_.show_calls(), 2);
}

// Notices that pile up while permission is missing are not shown in a burst once it is granted:
// notice 1 is only recorded, and notice 2, added after that poll, is the first to get a banner.
TEST_F(NotificationPollerTest, PermissionNewlyGrantedMakesTheNextPollARecordingOne) {
  poll();
  service_.set_availability(ServerAvailability::not_determined);
  add({notice(1)});
  const int before = fake().requests_to(kNotices);
  poll();
  EXPECT_EQ(fake().requests_to(kNotices), before);  // no request without permission

  service_.set_availability(ServerAvailability::granted);
  poll();
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_TRUE(delivered().count(uuid(1)));
  add({notice(2)});
  poll();
  EXPECT_EQ(banner_ids(), (std::vector<std::string>{uuid(2)}));
}

TEST_F(NotificationPollerTest, FailedRecordingSaveKeepsTheNextPollRecording) {
  add({notice(1)});
  // A directory where the writer puts its temporary file: the file stays readable, writes fail.
  const fs::path blocker = dir_ / ".native-notifications.tmp";
  fs::create_directories(blocker);
  poll();
  // poll() returns true even though the save failed, so this flag is what tells that the baseline
  // is still owed.
  EXPECT_FALSE(poller_->baseline_recorded());
  fs::remove(blocker);
  add({notice(2)});
  // Still a recording poll, so it takes in notice 1 from the failed attempt together with notice
  // 2, and neither gets a banner.
  poll();
  EXPECT_TRUE(poller_->baseline_recorded());
  EXPECT_TRUE(service_.shown().empty());
  EXPECT_EQ(delivered(), (std::set<std::string>{uuid(1), uuid(2)}));
}

// Uses a state and poller of its own, because the fixture's poller always has a token source. With
// the cache empty the poll still returns true but sends nothing.
TEST_F(NotificationPollerTest, WithoutATokenSourceTheSignInCacheIsUsed) {
  StartupValues values;
  values.api_base_url = fake().url();
  values.api_client = make_api_client();
  values.app_data_dir = dir_;
  values.token_cache = std::make_shared<TokenCache>();
  auto state = std::make_shared<AppState>(std::move(values));
  NotificationPoller poller(state, app_, service_, PollerOptions{});
  ASSERT_TRUE(poller.poll());
  EXPECT_EQ(fake().requests_to(kNotices), 0);

  // The expiry lies an hour ahead, so the token counts as valid. The service knows token-b as
  // org-b, which is why the reply brings workspace B.
  cache_access_token(*state->token_cache, "token-b", *unix_now() + 3600);
  ASSERT_TRUE(poller.poll());
  EXPECT_EQ(fake().requests_to(kNotices), 1);
  EXPECT_EQ(state->workspace_id.get(), kWorkspaceB);
}

TEST_F(NotificationPollerTest, ThreadWakesOnRequestAndEndsOnQuit) {
  poller_.reset();
  add({notice(1)});
  // Atomic because the poller thread sets it while this thread reads it.
  std::atomic<bool> ended = false;
  // The closure owns the poller, so it lives as long as the thread needs it. The first poll comes
  // before any waiting, which is why notice 1 is recorded without a wake.
  std::thread thread([&, poller = make_poller(1h)] {
    poller->run();
    ended = true;
  });
  ASSERT_TRUE(eventually([&] { return delivered().count(uuid(1)) == 1; }));

  add({notice(2)});
  // Without a wake it would wait an hour. A wake makes it poll (a recording poll).
  wake_poller(*state_);
  ASSERT_TRUE(eventually([&] { return delivered().count(uuid(2)) == 1; }));
  EXPECT_TRUE(service_.shown().empty());

  // The flag is set before the wake, so the woken loop finds it. Waking first could let the loop
  // poll and go back to waiting for an hour.
  state_->quit_requested = true;
  wake_poller(*state_);
  EXPECT_TRUE(eventually([&] { return ended.load(); }));
  thread.join();
}

}  // namespace
}  // namespace quorvane

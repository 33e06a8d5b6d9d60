/*
 * Checks the commands that read and change the notification settings. Choices live in a file in
 * the data directory, the permission comes from the notification service, and a successful change
 * raises AppState's poll_generation to wake the poller. The same file also holds the delivered
 * ids, written through save_delivered, so a save from one side must keep the other's fields. The
 * tests prepare the file or the fake service, call a command, then read back the file, the counter
 * and the number of permission requests.
 */
#include "src/notifications/notification_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/desktop/fake_app_handle.h"
#include "platform/notify/fake_notification_service.h"
#include "src/notifications/notification_file.h"
#include "tests/support/temporary_directory.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using notify::ServerAvailability;

const std::string kWorkspace = "a1b2c3d4-0000-4000-8000-00000000000a";
const std::string kId = "0b6f1f3e-0000-4000-8000-000000000001";

class NotificationCommandsTest : public ::testing::Test {
 protected:
  // Only the path is set up. The "data" directory does not exist yet, so a successful save has to
  // create it, and a test can also put something else in its place.
  void SetUp() override {
    StartupValues values;
    values.app_data_dir = dir_ / "data";
    state_ = std::make_shared<AppState>(std::move(values));
    path_ = notification_file_path(state_->app_data_dir);
  }
  // The number of wake-ups so far; it starts at 0 with the new state of each test.
  std::uint64_t wakes() { return state_->poll_generation.get(); }
  // Writes raw contents, valid or not, in place of the whole file.
  void put(const std::string& contents) {
    fs::create_directories(path_.parent_path());
    std::ofstream(path_, std::ios::binary) << contents;
  }

  testing_support::TemporaryDirectory temporary_{"notification-commands"};
  fs::path dir_ = temporary_.path();
  fs::path path_;
  std::shared_ptr<AppState> state_;
  notify::FakeNotificationService service_;
};

TEST_F(NotificationCommandsTest, ReplyIsCompactJsonInFieldOrder) {
  EXPECT_EQ(write_notification_settings_reply({true, false, NotificationPermission::granted}),
            R"({"changes":true,"intelligence":false,"permission":"granted"})");
  EXPECT_EQ(
      write_notification_settings_reply({false, true, NotificationPermission::not_determined}),
      R"({"changes":false,"intelligence":true,"permission":"not_determined"})");
}

TEST_F(NotificationCommandsTest, SettingsWithoutFileAreOffWithTheCurrentPermission) {
  EXPECT_EQ(native_notification_settings(*state_, service_),
            (NativeNotificationSettings{false, false, NotificationPermission::granted}));
  service_.set_availability(ServerAvailability::not_determined);
  // Names just one kind; the absent "changes" must read as off.
  put(R"({"intelligence":true})");
  EXPECT_EQ(native_notification_settings(*state_, service_),
            (NativeNotificationSettings{false, true, NotificationPermission::not_determined}));
  // Reading the settings looks up the permission but must not put the question to the user, even
  // while it is undetermined.
  EXPECT_EQ(service_.requests(), 0);
}

TEST_F(NotificationCommandsTest, AsksOnlyWhenUndeterminedAndAKindIsTurnedOn) {
  struct Case {
    // The first value is the permission before the call, the second what a request would bring, so
    // a case can tell whether the answer came from asking.
    ServerAvailability query;
    ServerAvailability request;
    bool changes;
    bool intelligence;
    int requests;
    NotificationPermission answer;
  };
  const auto granted = ServerAvailability::granted;
  const auto undetermined = ServerAvailability::not_determined;
  // In the fourth row both kinds are off, so nothing is asked and the answer stays not_determined
  // although a request would grant it. In the third a request is made but settles nothing, and the
  // answer reports that.
  const std::vector<Case> cases = {
      {undetermined, granted, true, false, 1, NotificationPermission::granted},
      {undetermined, granted, false, true, 1, NotificationPermission::granted},
      {undetermined, undetermined, true, true, 1, NotificationPermission::not_determined},
      {undetermined, granted, false, false, 0, NotificationPermission::not_determined},
      {granted, granted, true, true, 0, NotificationPermission::granted},
  };
  for (const auto& c : cases) {
    // The service is new for each case so that its request count starts at 0; the settings file is
    // shared and overwritten from case to case.
    notify::FakeNotificationService service;
    service.set_availability(c.query, c.request);
    auto settings = set_native_notifications(*state_, service, c.changes, c.intelligence);
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(*settings, (NativeNotificationSettings{c.changes, c.intelligence, c.answer}));
    EXPECT_EQ(service.requests(), c.requests);
    // Saved whatever the permission.
    EXPECT_EQ(read_notification_preferences(path_),
              (NotificationPreferences{c.changes, c.intelligence}));
  }
}

TEST_F(NotificationCommandsTest, SavingKeepsDeliveredIdsAndWakesThePoller) {
  ASSERT_TRUE(save_delivered(path_, kWorkspace, {kId}).ok());
  ASSERT_TRUE(set_native_notifications(*state_, service_, true, true).ok());
  // Still 1 after two writes to the file: saving delivered ids does not wake the poller, saving
  // choices does.
  EXPECT_EQ(wakes(), 1u);
  ASSERT_TRUE(set_native_notifications(*state_, service_, false, false).ok());
  EXPECT_EQ(wakes(), 2u);
  // Turning both kinds off must not drop the list of delivered ids.
  EXPECT_EQ(read_notification_file(path_), (NativeFile{false, false, {{kWorkspace, {kId}}}}));
}

TEST_F(NotificationCommandsTest, UnreadableFileIsReplacedByTheNewChoice) {
  // The null list makes the file unreadable as a whole. The save must still succeed, starting from
  // an empty list instead of failing.
  put(R"({"changes":true,"delivered":null})");
  ASSERT_TRUE(set_native_notifications(*state_, service_, false, true).ok());
  EXPECT_EQ(read_notification_file(path_), (NativeFile{false, true, {}}));
}

TEST_F(NotificationCommandsTest, FailedSaveAnswersTheSentenceAndDoesNotWake) {
  fs::create_directories(dir_);
  // With an ordinary file at this path the data directory cannot be created, so the save has to
  // fail.
  std::ofstream(dir_ / "data") << "a file where the directory should be";
  auto settings = set_native_notifications(*state_, service_, true, false);
  ASSERT_FALSE(settings.ok());
  EXPECT_EQ(settings.error(), "Desktop notification preferences could not be saved.");
  EXPECT_EQ(wakes(), 0u);
}

TEST_F(NotificationCommandsTest, CommandRejectsMissingOrMistypedChoices) {
  auto app = std::make_shared<desktop::FakeAppHandle>();
  app->state().manage(state_);
  // One argument missing, one given as text instead of a boolean, then the other one missing.
  for (const auto& args : {nlohmann::json{{"changes", true}},
                           nlohmann::json{{"changes", "true"}, {"intelligence", false}},
                           nlohmann::json{{"intelligence", false}}}) {
    std::optional<std::pair<bool, std::string>> answer;
    desktop::CommandResponder responder(
        [&](desktop::CommandAnswer a) { answer.emplace(a.ok, std::move(a.payload)); });
    // The answer is checked directly after this call without waiting, so the command has to
    // respond before it returns.
    set_native_notifications_command(
        CommandCall({"set_native_notifications", args, responder}, app));
    ASSERT_TRUE(answer.has_value()) << args;
    EXPECT_FALSE(answer->first) << args;
    EXPECT_NE(answer->second.find("set_native_notifications"), std::string::npos) << answer->second;
  }
  // No file and no wake-up: the arguments are checked before anything is saved.
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(wakes(), 0u);
}

// The command thread saves choices while the poller saves delivered ids: neither may lose the
// other's fields.
TEST_F(NotificationCommandsTest, ConcurrentChoicesAndDeliveredIdsKeepEachOther) {
  constexpr int kRounds = 60;
  std::vector<std::string> ids;
  for (int i = 0; i < kRounds; ++i) {
    // Room for the 36 characters of a UUID and the closing zero: the fixed part has 24 and %012d
    // adds 12, so i = 7 ends in 000000000007.
    char id[37];
    std::snprintf(id, sizeof id, "0b6f1f3e-0000-4000-8000-%012d", i);
    ids.emplace_back(id);
  }
  // Saves one id per call, so each of the 60 saves has to read the file and write it back while
  // the other thread does the same.
  std::thread poller([&] {
    for (const auto& id : ids) ASSERT_TRUE(save_delivered(path_, kWorkspace, {id}).ok());
  });
  std::thread commands([&] {
    for (int i = 0; i < kRounds; ++i) {
      // The choice for changes alternates; the last round is i = 59, which is odd, so the file
      // must end with changes off.
      ASSERT_TRUE(set_native_notifications(*state_, service_, i % 2 == 0, true).ok());
      (void)native_notification_settings(*state_, service_);
    }
  });
  // Both threads must have finished before the file and the counter are read, and they use local
  // variables of this test.
  poller.join();
  commands.join();
  // All 60 ids must be there, in the order they were saved; one lost update from either thread
  // would show here.
  EXPECT_EQ(read_notification_file(path_), (NativeFile{false, true, {{kWorkspace, ids}}}));
  // One wake-up for each saved choice and none for the 60 saves of delivered ids.
  EXPECT_EQ(wakes(), static_cast<std::uint64_t>(kRounds));
}

}  // namespace
}  // namespace quorvane

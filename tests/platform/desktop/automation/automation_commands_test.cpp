/*
 * Sends automation commands through a CommandBridge and checks their answers and their effect on a
 * fake application. The fixture registers the commands once, and its call method submits a request
 * and waits for the answer, which may arrive on another thread. Emitted events are read back from
 * the fake, while the counts come from atomics that the tests change between calls.
 */
#include "platform/desktop/automation/automation_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "platform/desktop/fake_app_handle.h"
#include "tests/support/eventually.h"

namespace quorvane::desktop {
namespace {

using quorvane::testing::eventually;

// Answers come from other threads for the commands that work off the calling thread; the box
// outlives the call for a late one.
struct AnswerBox {
  std::mutex mutex;
  std::optional<CommandAnswer> answer;
};

class AutomationCommands : public ::testing::Test {
 protected:
  // The key given here is the default key of call(). The callback reads the counters through this
  // each time it runs, so they must outlive its use.
  AutomationCommands() : bridge_("k3y", {}, [](auto&, auto&, auto&) {}) {
    add_automation_commands(bridge_, app_, [this] {
      return AutomationCounts{print_requests_.load(), downloads_refused_.load()};
    });
  }

  CommandAnswer call(const std::string& command, nlohmann::json args,
                     const std::string& key = "k3y") {
    // Shared with the responder, so an answer that arrives after the wait has given up still has
    // somewhere to go.
    auto box = std::make_shared<AnswerBox>();
    bridge_.handle({{"key", key}, {"cmd", command}, {"args", std::move(args)}}, {"main", true},
                   CommandResponder([box](CommandAnswer answer) {
                     std::lock_guard lock(box->mutex);
                     box->answer = std::move(answer);
                   }));
    // A timeout is not checked here; the empty box is reported below.
    eventually([&] {
      std::lock_guard lock(box->mutex);
      return box->answer.has_value();
    });
    std::lock_guard lock(box->mutex);
    auto answer = box->answer;
    EXPECT_TRUE(answer.has_value()) << command << " gave no answer";
    // Without an answer the caller gets a failed one, so it can go on reading fields without
    // touching an empty optional.
    return answer.value_or(CommandAnswer{false, "no answer", {}, {}});
  }

  std::shared_ptr<FakeAppHandle> app_ = std::make_shared<FakeAppHandle>();
  std::atomic<int> print_requests_{0};
  std::atomic<int> downloads_refused_{0};
  // Declared last and therefore destroyed first, before the counters that its registered callback
  // reads.
  CommandBridge bridge_;
};

TEST_F(AutomationCommands, EmitSendsTheEventThroughTheApplication) {
  CommandAnswer answer = call("automation|emit", {{"event", "e2e-event"}, {"payload", {{"n", 1}}}});
  EXPECT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "null");
  // With no payload argument the event is still sent, carrying a JSON null.
  answer = call("automation|emit", {{"event", "bare"}});
  EXPECT_TRUE(answer.ok) << answer.payload;

  auto events = app_->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "e2e-event");
  EXPECT_EQ(events[0].payload, (nlohmann::json{{"n", 1}}));
  EXPECT_EQ(events[1].name, "bare");
  EXPECT_TRUE(events[1].payload.is_null());
}

TEST_F(AutomationCommands, EmitReportsWhyTheEventWasNotSent) {
  app_->set_fail_emit(true);
  CommandAnswer answer = call("automation|emit", {{"event", "e2e-event"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "fake failure");

  // The first call's thread may still hold the application for a moment after answering.
  std::weak_ptr<FakeAppHandle> gone = app_;
  app_.reset();
  // Calling again before the last reference is gone could still reach the failing application and
  // give "fake failure" instead of the message expected below.
  ASSERT_TRUE(eventually([&] { return gone.expired(); }));
  answer = call("automation|emit", {{"event", "e2e-event"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "The application has ended.");
}

TEST_F(AutomationCommands, UnreadableArgumentsAreRejectedWithTheArgumentError) {
  // The errors name the kind of value found, not the value itself, so -1 and 1.5 are both reported
  // as "a number" although a number was sent.
  const struct {
    const char* command;
    nlohmann::json args;
    const char* error;
  } cases[] = {
      {"automation|emit", nlohmann::json::object(),
       "invalid argument \"event\" for command \"automation|emit\": the command is missing the "
       "required key \"event\""},
      {"automation|emit",
       {{"event", 7}},
       "invalid argument \"event\" for command \"automation|emit\": expected a string, found a "
       "number"},
      {"automation|reply_bytes",
       {{"size", "12"}},
       "invalid argument \"size\" for command \"automation|reply_bytes\": expected a whole "
       "number, found a string"},
      {"automation|reply_bytes",
       {{"size", -1}},
       "invalid argument \"size\" for command \"automation|reply_bytes\": expected a whole "
       "number, found a number"},
      {"automation|reply_bytes",
       {{"size", 1.5}},
       "invalid argument \"size\" for command \"automation|reply_bytes\": expected a whole "
       "number, found a number"},
  };
  for (const auto& test : cases) {
    CommandAnswer answer = call(test.command, test.args);
    EXPECT_FALSE(answer.ok) << test.args;
    EXPECT_EQ(answer.payload, test.error) << test.args;
  }
  // The rejected emit calls must not have reached the application either.
  EXPECT_TRUE(app_->events().empty());
}

TEST_F(AutomationCommands, CountsAreReportedAsTheyStandAtTheTimeOfTheCall) {
  // nullptr becomes a JSON null, which commands without arguments accept in place of an object.
  EXPECT_EQ(call("automation|print_requests", nullptr).payload, "0");
  EXPECT_EQ(call("automation|downloads_refused", nullptr).payload, "0");
  print_requests_ = 3;
  downloads_refused_ = 2;
  EXPECT_EQ(call("automation|print_requests", nullptr).payload, "3");
  EXPECT_EQ(call("automation|downloads_refused", nullptr).payload, "2");
  EXPECT_EQ(call("automation|noop", nullptr).payload, "null");
}

// The answer comes before its bytes are all made, as a service reply's does; they then arrive in
// pieces, every one in its place.
TEST_F(AutomationCommands, ReplyBytesAnswersLikeAServiceReplyWithBytes) {
  // Covers no bytes, a single byte, and 786437 bytes, which is five past a multiple of 256 KiB and
  // so ends in an uneven piece.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3 * 256 * 1024 + 5}}) {
    CommandAnswer answer = call("automation|reply_bytes", {{"size", size}});
    ASSERT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(nlohmann::json::parse(answer.payload),
              (nlohmann::json{{"status", 200},
                              {"contentType", "application/octet-stream"},
                              {"workspaceId", nullptr}}));
    EXPECT_EQ(answer.bytes_key, "body");
    ASSERT_TRUE(answer.bytes);
    // The full size is known as soon as the answer is there, even while bytes are still arriving.
    ASSERT_EQ(answer.bytes->size(), size);
    ASSERT_TRUE(eventually([&] { return answer.bytes->complete(); }));
    // Taken only after complete(), since an earlier view would cover just what had arrived by
    // then.
    const std::string_view bytes = answer.bytes->from(0).bytes;
    ASSERT_EQ(bytes.size(), size);
    for (std::size_t i = 0; i < size; ++i) {
      // Byte 1 is 131 and byte 2 is 262 & 255 = 6. The shift adds one for each 512 bytes, so byte
      // 512 is 1 where byte 0 is 0, and neighbouring blocks differ.
      ASSERT_EQ(static_cast<unsigned char>(bytes[i]), (i * 131 + (i >> 9)) & 255) << i;
    }
  }
  // A missing size counts as zero, whereas a size of the wrong kind is an error.
  EXPECT_EQ(call("automation|reply_bytes", nlohmann::json::object()).bytes->size(), 0u);
}

TEST_F(AutomationCommands, NeedTheBridgeKeyLikeEveryOtherCommand) {
  CommandAnswer answer = call("automation|emit", {{"event", "e2e-event"}}, "wrong");
  EXPECT_FALSE(answer.ok);
  // The key has to be checked before the command runs, or the event would be recorded here.
  EXPECT_TRUE(app_->events().empty());
}

}  // namespace
}  // namespace quorvane::desktop

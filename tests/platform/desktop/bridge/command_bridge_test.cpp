/*
 * Drives a CommandBridge with JSON messages in the form a page would send and checks what comes
 * back. Each message passes through handle() with a caller, a window label plus an origin flag,
 * and its answer is captured through a CommandResponder. The fixture records the two ways out of
 * the bridge, commands given to the program and events emitted by pages, so a test can also prove
 * that a rejected call had no side effect. The last two tests need no fixture: one builds a bridge
 * without a handler, the other checks generated keys.
 */
#include "platform/desktop/bridge/command_bridge.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorvane::desktop {
namespace {

struct Answer {
  bool ok;
  std::string payload;
};

struct Emitted {
  std::optional<std::string> target;
  std::string event;
  nlohmann::json payload;
};

// One capability covers window "main" alone, so a call from "other" is refused even for a granted
// command. Members are built in declaration order, bridge_ first, so the emit callback may touch
// emitted_ only after the initialisers have finished.
class BridgeFixture : public ::testing::Test {
 protected:
  BridgeFixture()
      : bridge_("k3y",
                {Capability{"default",
                            {"main"},
                            true,
                            {"event|listen", "event|unlisten", "event|emit", "event|emit_to",
                             "window|title"}}},
                [this](const std::optional<std::string>& target, const std::string& event,
                       const nlohmann::json& payload) {
                  emitted_.push_back({target, event, payload});
                }) {
    bridge_.set_command_handler([this](CommandCall call) {
      handled_.push_back(call.name());
      // Echoing the arguments lets a test read from the answer's payload exactly what the handler
      // was given.
      call.resolve(call.args());
    });
  }

  // The responder writes to a local by reference, so this works only for commands answered before
  // handle() returns. If none came, the expectation fails and the substitute answer keeps callers
  // from reading an empty optional.
  Answer call(nlohmann::json message, Caller caller = {"main", true}) {
    std::optional<Answer> answer;
    bridge_.handle(message, caller, CommandResponder([&](CommandAnswer a) {
                     answer = Answer{a.ok, std::move(a.payload)};
                   }));
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(Answer{false, "no answer"});
  }

  // Leaving out args sends an empty object, while passing {} sends JSON null, as the wrong-key
  // cases below do. Messages lacking a field altogether are written out by hand in the tests.
  static nlohmann::json message(std::string cmd, nlohmann::json args = nlohmann::json::object(),
                                std::string key = "k3y") {
    return {{"key", key}, {"cmd", cmd}, {"args", args}};
  }

  CommandBridge bridge_;
  std::vector<std::string> handled_;
  std::vector<Emitted> emitted_;
};

// The key and the origin are each required: a wrong key fails from the right origin, and the right
// key fails when the caller's flag is false. "k3" is a prefix of the real key, so a comparison
// stopping at the shorter length would let it through.
TEST_F(BridgeFixture, RefusesCallsWithoutTheKeyOrFromAnotherOrigin) {
  struct Case {
    const char* name;
    nlohmann::json message;
    Caller caller;
  } cases[] = {
      {"wrong key", message("desktop_config", {}, "k3z"), {"main", true}},
      {"shorter key", message("desktop_config", {}, "k3"), {"main", true}},
      {"no key", {{"cmd", "desktop_config"}}, {"main", true}},
      {"key of the wrong type", {{"key", 1}, {"cmd", "desktop_config"}}, {"main", true}},
      {"loopback page with the key", message("desktop_config"), {"main", false}},
      {"framework command from another origin", message("event|listen"), {"main", false}},
      {"not an object", nlohmann::json::array({"k3y", "desktop_config"}), {"main", true}},
      {"no command name", {{"key", "k3y"}}, {"main", true}},
  };
  for (const auto& c : cases) {
    Answer answer = call(c.message, c.caller);
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_NE(answer.payload.find("refused"), std::string::npos)
        << c.name << ": " << answer.payload;
  }
  EXPECT_TRUE(handled_.empty()) << "no refused call may reach the program";
}

TEST_F(BridgeFixture, ProgramCommandsReachTheHandlerWithTheirArguments) {
  Answer answer = call(message("set_automatic_sign_in", {{"enabled", true}}));
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.payload, R"({"enabled":true})");
  // Absent or null arguments arrive as an empty object.
  EXPECT_EQ(call({{"key", "k3y"}, {"cmd", "desktop_config"}}).payload, "{}");
  EXPECT_EQ(call({{"key", "k3y"}, {"cmd", "desktop_config"}, {"args", nullptr}}).payload, "{}");
  // Exact equality also pins the order and shows that each call reached the handler once.
  EXPECT_EQ(handled_, (std::vector<std::string>{"set_automatic_sign_in", "desktop_config",
                                                "desktop_config"}));
}

// Permission and existence give different rejections. window|title is in the fixture's table but
// has no implementation, so it passes the permission check and ends as "not found", while the
// ungranted commands stop at "refused".
TEST_F(BridgeFixture, FrameworkCommandsFollowTheCapabilityTable) {
  struct Case {
    const char* command;
    Caller caller;
    const char* expected_fragment;  // of the rejection
  } cases[] = {
      {"window|set_size", {"main", true}, "refused"},      // not granted
      {"notification|notify", {"main", true}, "refused"},  // not granted
      {"event|listen", {"other", true}, "refused"},        // window not covered
      {"window|title", {"main", true}, "not found"},       // granted, not built here
  };
  for (const auto& c : cases) {
    Answer answer = call(message(c.command), c.caller);
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_NE(answer.payload.find(c.expected_fragment), std::string::npos)
        << c.command << ": " << answer.payload;
    EXPECT_NE(answer.payload.find(c.command), std::string::npos) << answer.payload;
  }
  // A framework command does not fall through to the program's handler, not even window|title,
  // which the bridge itself cannot find.
  EXPECT_TRUE(handled_.empty());
}

// The handler number given to listen comes back as the answer and is what unlisten later takes as
// eventId.
TEST_F(BridgeFixture, ListenAndUnlistenKeepListenersPerWindowAndEvent) {
  EXPECT_EQ(call(message("event|listen", {{"event", "native-notification-open"}, {"handler", 7}}))
                .payload,
            "7");
  call(message("event|listen", {{"event", "native-notification-open"}, {"handler", 3}}));
  call(message("event|listen", {{"event", "other"}, {"handler", 4}}));
  // 7 was registered before 3, yet the list reads 3, 7: ascending, not in order of registration.
  // Handler 4 is absent because it belongs to another event.
  EXPECT_EQ(bridge_.listeners("main", "native-notification-open"),
            (std::vector<std::int64_t>{3, 7}));
  EXPECT_EQ(call(message("event|unlisten", {{"event", "native-notification-open"}, {"eventId", 7}}))
                .payload,
            "null");
  EXPECT_EQ(bridge_.listeners("main", "native-notification-open"), (std::vector<std::int64_t>{3}));
  // Unlistening something unknown is not an error.
  EXPECT_TRUE(call(message("event|unlisten", {{"event", "never"}, {"eventId", 1}})).ok);
  // Forgetting works on the whole window: both the remaining handler 3 and handler 4 of "other" go
  // in one call.
  bridge_.forget_listeners("main");
  EXPECT_TRUE(bridge_.listeners("main", "native-notification-open").empty());
  EXPECT_TRUE(bridge_.listeners("main", "other").empty());
}

// A handler must be a JSON integer, so the string "1" and the number 1.5 are both rejected. An
// event name may be neither empty nor contain a space.
TEST_F(BridgeFixture, EventCommandArgumentsAreChecked) {
  struct Case {
    const char* command;
    nlohmann::json args;
    const char* key;
  } cases[] = {
      {"event|listen", {{"handler", 1}}, "event"},
      {"event|listen", {{"event", "x"}}, "handler"},
      {"event|listen", {{"event", "x"}, {"handler", "1"}}, "handler"},
      {"event|listen", {{"event", "x"}, {"handler", 1.5}}, "handler"},
      {"event|listen", {{"event", "bad name"}, {"handler", 1}}, "event"},
      {"event|listen", {{"event", ""}, {"handler", 1}}, "event"},
      {"event|unlisten", {{"event", "x"}}, "eventId"},
      {"event|emit_to", {{"event", "x"}}, "target"},
      {"event|emit", {{"payload", 1}}, "event"},
  };
  for (const auto& c : cases) {
    Answer answer = call(message(c.command, c.args));
    EXPECT_FALSE(answer.ok) << c.command << " " << c.args;
    EXPECT_NE(answer.payload.find(c.command), std::string::npos) << answer.payload;
    EXPECT_NE(answer.payload.find(c.key), std::string::npos) << answer.payload;
  }
  // Several rejected listens carried the valid event "x"; none may leave a listener behind.
  // Likewise the rejected emits must not have reached the callback.
  EXPECT_TRUE(bridge_.listeners("main", "x").empty());
  EXPECT_TRUE(emitted_.empty());
}

TEST_F(BridgeFixture, PageEmitsReachTheBackend) {
  EXPECT_TRUE(call(message("event|emit", {{"event", "a"}, {"payload", {{"n", 1}}}})).ok);
  EXPECT_TRUE(call(message("event|emit_to", {{"target", "main"}, {"event", "b"}})).ok);
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(emitted_.size(), 2u);
  // A plain emit carries no target, which the callback sees as nullopt; emit_to passes its window
  // label. A payload left out arrives as JSON null.
  EXPECT_EQ(emitted_[0].target, std::nullopt);
  EXPECT_EQ(emitted_[0].event, "a");
  EXPECT_EQ(emitted_[0].payload, (nlohmann::json{{"n", 1}}));
  EXPECT_EQ(emitted_[1].target, "main");
  EXPECT_EQ(emitted_[1].payload, nullptr);
}

// With a null handler, a call with the right key must still be answered, with a rejection naming
// the command, or the page would wait for ever.
TEST(CommandBridgeWithoutHandler, AnswersNotFound) {
  CommandBridge bridge("k", {}, nullptr);
  std::optional<Answer> answer;
  bridge.handle({{"key", "k"}, {"cmd", "desktop_config"}}, {"main", true},
                CommandResponder([&](CommandAnswer a) {
                  answer = Answer{a.ok, a.payload};
                }));
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_NE(answer->payload.find("desktop_config"), std::string::npos);
}

// 64 lower-case hex digits encode 32 bytes. Two calls in a row must differ, so the key cannot be a
// constant.
TEST(BridgeKey, FreshHexPerRun) {
  auto a = new_bridge_key(), b = new_bridge_key();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quorvane::desktop

/*
 * Runs the program's command table through a CommandDispatcher and checks what the commands
 * answer. Each test builds a pool and a dispatcher, attaches an app, dispatches commands by name
 * and collects the answers from an AnswerBox under the number given to the responder. Numbers must
 * differ within a test, because they match an answer to its command. Covered are a slow service
 * beside a quick command, sign-in with and without settings, and refused arguments.
 */
#include "src/lib/command_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/signin/token_cache.h"
#include "src/signin/unix_clock.h"
#include "tests/support/answer_box.h"
#include "tests/support/app_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace quorvane {
namespace {

using nlohmann::json;
using testing::AnswerBox;
using testing::AppFixture;
using testing::Gate;

// Service requests that wait on a slow server hold back neither the page's configuration nor
// each other's delivery.
TEST(ProgramCommandTable, SlowServiceRequestsDoNotDelayDesktopConfig) {
  // Declared before the server so that it is destroyed after it: the handler holds a reference to
  // this gate and blocks on it.
  Gate release;
  testing::LoopbackHttpServer server([&](const testing::ReceivedRequest&, testing::ReplyWriter& w) {
    release.wait();
    w.reply(200, {{"Content-Type", "text/plain"}}, "done");
  });
  AnswerBox box;
  AppFixture fixture(true, false, server.base_url());
  BlockingPool pool;
  {
    CommandDispatcher dispatcher(build_command_table(), pool);
    dispatcher.attach(fixture.app);
    const json request = {{"request",
                           {{"method", "GET"},
                            {"url", server.base_url() + "/v1/slow"},
                            {"headers", json::array()},
                            {"body", nullptr}}}};
    for (int i = 0; i < 3; ++i)
      dispatcher.dispatch_command({"api_request", request, box.responder(i)});

    // The three slow requests are already dispatched and the gate is still shut, so this answer
    // arrives only if they do not block it.
    dispatcher.dispatch_command({"desktop_config", json::object(), box.responder(10)});
    auto config = box.wait(10);
    ASSERT_TRUE(config && config->ok);
    EXPECT_EQ(json::parse(config->payload)["apiBaseUrl"], server.base_url());
    // This check must come before the gate opens; afterwards the replies could arrive at any
    // moment and the result would depend on timing.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(box.peek(i)) << i;

    release.open();
    for (int i = 0; i < 3; ++i) {
      auto answer = box.wait(i);
      ASSERT_TRUE(answer) << i;
      ASSERT_TRUE(answer->ok) << answer->payload;
      json reply = json::parse(answer->payload);
      EXPECT_EQ(reply["status"], 200);
      // The body travels as base64 inside the JSON answer: the four bytes of "done" become eight
      // characters, padding included.
      EXPECT_EQ(reply["bodyBase64"], "ZG9uZQ==");
    }
  }
}

// Sign-in's rows: the token through the pool, the sign-in commands on the command thread.
TEST(ProgramCommandTable, SignInRowsAnswerWithSignInsResults) {
  AnswerBox box;
  auto app = std::make_shared<desktop::FakeAppHandle>();
  StartupValues values;
  values.oauth = std::make_shared<OAuthConfig>(OAuthConfig{"https://id.example", "client"});
  values.token_cache = std::make_shared<TokenCache>();
  auto state = std::make_shared<AppState>(std::move(values));
  app->state().manage(state);
  // The expiry lies 3600 seconds ahead, so the token still counts as valid; nothing in this test
  // serves the issuer address.
  cache_access_token(*state->token_cache, "cached-token", *unix_now() + 3600);
  BlockingPool pool;
  CommandDispatcher dispatcher(build_command_table(), pool);
  dispatcher.attach(app);

  dispatcher.dispatch_command({"access_token", json::object(), box.responder(1)});
  auto token = box.wait(1);
  ASSERT_TRUE(token && token->ok);
  EXPECT_EQ(token->payload, "\"cached-token\"");

  // Without sign-in settings: null, and the sign-in commands refuse with sign-in's sentence.
  AppFixture unconfigured;
  // A valid token is cached here too, so a null answer comes from the missing settings and not
  // from an empty cache.
  cache_access_token(*unconfigured.state->token_cache, "cached-token", *unix_now() + 3600);
  dispatcher.attach(unconfigured.app);
  dispatcher.dispatch_command({"access_token", json::object(), box.responder(2)});
  EXPECT_EQ(box.wait(2)->payload, "null");
  int id = 10;
  for (const char* command : {"sign_in", "sign_in_browser", "switch_organization"}) {
    dispatcher.dispatch_command({command, json::object(), box.responder(id)});
    auto answer = box.wait(id++);
    ASSERT_TRUE(answer) << command;
    EXPECT_FALSE(answer->ok) << command;
    EXPECT_EQ(answer->payload, "Sign-in is not configured.") << command;
  }
  EXPECT_FALSE(unconfigured.state->signed_in.load());
}

// Argument errors of the rows that read arguments: the first bad key in reading order, and
// nothing of the command's work done.
TEST(ProgramCommandTable, ArgumentsAreReadInTheirOrder) {
  AnswerBox box;
  AppFixture fixture;
  BlockingPool pool;
  CommandDispatcher dispatcher(build_command_table(), pool);
  dispatcher.attach(fixture.app);
  struct Case {
    const char* command;
    json args;
    const char* key;
  };
  // A braced list made up of pairs that start with a string becomes a JSON object, so {{"enabled",
  // nullptr}} is an object with one null member. The last row shows that keys match by case:
  // "Request" leaves "request" missing.
  const Case cases[] = {
      {"set_native_notifications", json::object(), "changes"},
      {"set_native_notifications", {{"intelligence", true}, {"changes", "yes"}}, "changes"},
      {"set_native_notifications", {{"changes", true}}, "intelligence"},
      {"set_background_running", {{"enabled", nullptr}}, "enabled"},
      {"set_automatic_sign_in", {{"enabled", "false"}}, "enabled"},
      {"open_external", {{"url", 5}}, "url"},
      {"save_download", {{"bodyBase64", "QQ=="}}, "filename"},
      {"save_download", {{"filename", "a.txt"}, {"bodyBase64", false}}, "bodyBase64"},
      {"api_request", {{"Request", json::object()}}, "request"},
  };
  int id = 0;
  for (const auto& c : cases) {
    dispatcher.dispatch_command({c.command, c.args, box.responder(id)});
    auto answer = box.wait(id++);
    ASSERT_TRUE(answer) << c.command;
    EXPECT_FALSE(answer->ok) << c.command;
    const std::string prefix =
        std::string("invalid argument \"") + c.key + "\" for command \"" + c.command + "\": ";
    // rfind with position 0 can match only at the start, so this is a prefix test; the reason
    // after the colon is left open.
    EXPECT_EQ(answer->payload.rfind(prefix, 0), 0u) << answer->payload;
  }
  EXPECT_FALSE(std::filesystem::exists(fixture.state->app_data_dir));
  EXPECT_TRUE(fixture.app->exit_codes().empty());
}

}  // namespace
}  // namespace quorvane

/*
 * Checks that a dispatcher built from the program's command table goes on answering while service
 * requests hang. A loopback server holds its replies at a gate, three requests are dispatched
 * against it, and the configuration command must be answered before the gate opens. Answers land
 * in one box under the number given to their responder, so the test can wait for one and peek at
 * the others.
 */
#include "src/shell/command_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/src/shell/dispatch/answer_box.h"
#include "tests/src/shell/dispatch/app_fixture.h"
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
  // Declared before the server, whose handler captures it by reference, so it is destroyed after
  // the server.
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
      dispatcher.dispatch_command("api_request", request, box.responder(i));

    dispatcher.dispatch_command("desktop_config", json::object(), box.responder(10));
    auto config = box.wait(10);
    ASSERT_TRUE(config && config->ok);
    EXPECT_EQ(json::parse(config->payload)["apiBaseUrl"], server.base_url());
    // The gate is still shut, so no request can have its reply yet.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(box.peek(i)) << i;

    release.open();
    for (int i = 0; i < 3; ++i) {
      auto answer = box.wait(i);
      ASSERT_TRUE(answer) << i;
      ASSERT_TRUE(answer->ok) << answer->payload;
      json reply = json::parse(answer->payload);
      EXPECT_EQ(reply["status"], 200);
      // Base64 of the four bytes "done".
      EXPECT_EQ(reply["bodyBase64"], "ZG9uZQ==");
    }
  }
}

}  // namespace
}  // namespace quorvane

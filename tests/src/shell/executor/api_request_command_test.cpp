/*
 * Calls the api_request command directly, without a dispatcher, against a loopback server and
 * checks the exact text it answers. The helpers build a state with or without a base address and
 * turn the responder's callback into a return value. The tests cover the reply's JSON form, the
 * two shapes a request may take, and which error wins when several things are wrong.
 */
#include <gtest/gtest.h>

#include "src/shell/app_state.h"
#include "src/shell/request_executor.h"
#include "tests/support/loopback_http_server.h"

namespace quorvane {
namespace {

using nlohmann::json;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::ReplyWriter;

// The answered flag tells a refusal from a command that never called its responder, since ok is
// false in both cases.
struct Answer {
  bool answered = false;
  bool ok = false;
  std::string payload;
};

// The callback fills a local variable, so this works only because the command answers before it
// returns.
Answer call_api_request(AppState& state, const json& args) {
  Answer answer;
  desktop::CommandResponder responder([&](bool ok, std::string payload) {
    answer = {true, ok, std::move(payload)};
  });
  api_request(state, args, responder);
  return answer;
}

// An empty optional stands for a program without a configured service address.
std::unique_ptr<AppState> state_with_base(std::optional<std::string> base) {
  StartupValues values;
  values.api_base_url = std::move(base);
  return std::make_unique<AppState>(std::move(values));
}

class ApiRequestCommand : public ::testing::Test {
 protected:
  // The reply repeats the method the server received, so a test can see from the body what was
  // really sent.
  LoopbackHttpServer server_{[](const ReceivedRequest& request, ReplyWriter& out) {
    out.reply(201,
              {{"Content-Type", "application/json; charset=\"utf-8\""},
               {"X-Quorvane-Workspace", "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"}},
              "{\"method\":\"" + request.method + "\"}");
  }};
  // Members are initialised in the order of their declaration, so server_ must stay above this
  // line.
  std::string base_ = server_.base_url() + "/api";
};

TEST_F(ApiRequestCommand, AnswersTheReplyAsJsonTextInKeyOrder) {
  auto state = state_with_base(base_);
  const Answer object_form = call_api_request(*state, {{"request",
                                                        {{"method", "post"},
                                                         {"url", base_ + "/v1"},
                                                         {"headers", json::array()},
                                                         {"body", nullptr},
                                                         {"extra", 1}}}});
  ASSERT_TRUE(object_form.ok) << object_form.payload;
  // The raw text is compared because parsed JSON objects would be equal in whatever order their
  // keys came. The body decodes to {"method":"POST"}, so the lower-case "post" was sent in
  // capitals, and the workspace id is answered in lower case.
  EXPECT_EQ(object_form.payload,
            "{\"status\":201,\"contentType\":\"application/json; charset=\\\"utf-8\\\"\","
            "\"bodyBase64\":\"eyJtZXRob2QiOiJQT1NUIn0=\","
            "\"workspaceId\":\"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee\"}");
  EXPECT_EQ(json::parse(object_form.payload)["bodyBase64"], "eyJtZXRob2QiOiJQT1NUIn0=");

  // The array form gives method, address, headers and body by position.
  const Answer array_form = call_api_request(
      *state, {{"request", json::array({"GET", base_, json::array({json::array({"accept", "*/*"})}),
                                        nullptr})}});
  ASSERT_TRUE(array_form.ok) << array_form.payload;
  EXPECT_EQ(json::parse(array_form.payload)["status"], 201);
  // A null body sends no body at all, as opposed to an empty one.
  EXPECT_FALSE(server_.requests().back().body.has_value());
}

TEST_F(ApiRequestCommand, ArgumentErrorsComeBeforeTheMissingBase) {
  // Without a base even a good request fails, so the bad ones show that their arguments are
  // checked before the base.
  auto unconfigured = state_with_base(std::nullopt);
  // The object form may leave out the body, as here. The array form may not: the last bad case has
  // three elements and is refused.
  const json good = {{"method", "GET"}, {"url", base_}, {"headers", json::array()}};
  const std::vector<json> bad_arguments = {
      json::object(),
      {{"Request", good}},
      {{"request", "GET " + base_}},
      {{"request", {{"url", base_}, {"headers", json::array()}}}},
      {{"request", {{"method", 1}, {"url", base_}, {"headers", json::array()}}}},
      {{"request", {{"method", "GET"}, {"url", base_}, {"headers", json::object()}}}},
      {{"request", {{"method", "GET"}, {"url", base_}, {"headers", {{"accept"}}}}}},
      {{"request", {{"method", "GET"}, {"url", base_}, {"headers", {{"accept", "a", "b"}}}}}},
      {{"request", {{"method", "GET"}, {"url", base_}, {"headers", {{"accept", 1}}}}}},
      {{"request", {{"method", "GET"}, {"url", base_}, {"headers", json::array()}, {"body", 5}}}},
      {{"request", json::array({"GET", base_, json::array()})}},
  };
  for (const json& args : bad_arguments) {
    const Answer answer = call_api_request(*unconfigured, args);
    ASSERT_TRUE(answer.answered);
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.payload.find("api_request"), std::string::npos) << args.dump();
    EXPECT_NE(answer.payload.find("request"), std::string::npos) << args.dump();
  }
  // Only a request whose arguments can be read gets as far as the missing base, and nothing
  // reaches the server even then.
  const Answer well_formed = call_api_request(*unconfigured, {{"request", good}});
  EXPECT_FALSE(well_formed.ok);
  EXPECT_EQ(well_formed.payload, kApiAddressNotConfigured);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ApiRequestCommand, FailuresAreTheFixedSentences) {
  auto state = state_with_base(base_);
  // The address ends in "/apix", which begins with the text of the base but is not a path below
  // "/api". It gets the same sentence as a missing base.
  const Answer outside = call_api_request(
      *state, {{"request", {{"method", "GET"}, {"url", base_ + "x"}, {"headers", json::array()}}}});
  EXPECT_EQ(outside.payload, kApiAddressNotConfigured);
  const Answer head = call_api_request(
      *state, {{"request", {{"method", "HEAD"}, {"url", base_}, {"headers", json::array()}}}});
  EXPECT_EQ(head.payload, kRequestNotSent);
  // The server puts a workspace id on its replies, so the empty value fits with neither request
  // having had one.
  EXPECT_FALSE(state->workspace_id.get().has_value());
}

}  // namespace
}  // namespace quorvane

/*
 * Sends api_request commands to a real HTTP server on the loopback address and checks what reaches
 * the responder. Well-formed arguments must give JSON text, with a small body inside it as base64
 * and a large one as bytes beside it, which may still be arriving. Faulty arguments, a missing
 * base address and refused requests must give an error text. The state comes from state_with_base,
 * and call_api_request collects the answer wherever no second thread is needed.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

#include "platform/encoding/base64.h"
#include "src/shell/app_state.h"
#include "src/shell/request_executor.h"
#include "tests/support/gate.h"
#include "tests/support/loopback_http_server.h"

namespace quorvane {
namespace {

using nlohmann::json;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::ReplyWriter;

struct Answer : desktop::CommandAnswer {
  bool answered = false;
};

// The callback writes into a local variable, so this helper suits only calls that are answered
// before api_request returns. Without an answer, answered stays false.
Answer call_api_request(AppState& state, const json& args) {
  Answer answer;
  desktop::CommandResponder responder([&](desktop::CommandAnswer given) {
    static_cast<desktop::CommandAnswer&>(answer) = std::move(given);
    answer.answered = true;
  });
  api_request(state, args, responder);
  return answer;
}

std::unique_ptr<AppState> state_with_base(std::optional<std::string> base) {
  StartupValues values;
  values.api_base_url = std::move(base);
  values.api_client = make_api_client();
  return std::make_unique<AppState>(std::move(values));
}

class ApiRequestCommand : public ::testing::Test {
 protected:
  // The quoted charset forces the answer to escape its quotation marks, the upper-case id must
  // come out in lower case, and the echoed method shows what was really sent.
  LoopbackHttpServer server_{[](const ReceivedRequest& request, ReplyWriter& out) {
    out.reply(201,
              {{"Content-Type", "application/json; charset=\"utf-8\""},
               {"X-Quorvane-Workspace", "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"}},
              "{\"method\":\"" + request.method + "\"}");
  }};
  // Must stay below server_: members are initialised in the order of declaration, and this one
  // asks the server for its address.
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
  // The text itself is compared because parsing would hide the key order: json keeps its keys
  // sorted, which would put bodyBase64 before status.
  EXPECT_EQ(object_form.payload,
            "{\"status\":201,\"contentType\":\"application/json; charset=\\\"utf-8\\\"\","
            "\"bodyBase64\":\"eyJtZXRob2QiOiJQT1NUIn0=\","
            "\"workspaceId\":\"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee\"}");
  EXPECT_EQ(json::parse(object_form.payload)["bodyBase64"], "eyJtZXRob2QiOiJQT1NUIn0=");

  // Here the place decides the meaning: method, address, headers, body. The explicit json::array
  // calls matter, because a braced list of pairs that begin with a string becomes an object.
  const Answer array_form = call_api_request(
      *state, {{"request", json::array({"GET", base_, json::array({json::array({"accept", "*/*"})}),
                                        nullptr})}});
  ASSERT_TRUE(array_form.ok) << array_form.payload;
  EXPECT_EQ(json::parse(array_form.payload)["status"], 201);
  EXPECT_FALSE(server_.requests().back().body.has_value());
}

// Up to just under the threshold the body is base64 inside the answer text; from it on, the
// answer leaves the body out and carries the bytes beside it under "body".
TEST(ApiRequestCommandBody, LargeBodiesTravelAsBytesBesideTheAnswer) {
  // Byte i holds i * 7 + 3 modulo 256: 3, 10, 17 and so on up to 255 at i = 36, then 6 at i = 37.
  // Zero and non-ASCII bytes occur too, so damage from text handling would show.
  auto pattern = [](std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
  };
  LoopbackHttpServer server{[&](const ReceivedRequest& request, ReplyWriter& out) {
    const std::size_t size = std::stoul(request.target.substr(request.target.rfind('/') + 1));
    out.reply(200, {{"Content-Type", "application/octet-stream"}}, pattern(size));
  }};
  auto state = state_with_base(server.base_url());
  struct Case {
    std::size_t size;
    bool beside;
  };
  // Both sides of the threshold and both ends of the range: an empty body still travels as base64,
  // and one of exactly the limit is still accepted.
  for (const Case& c : {Case{0, false}, Case{kBodyBesideAnswerFrom - 1, false},
                        Case{kBodyBesideAnswerFrom, true}, Case{kApiReplyBodyLimit, true}}) {
    SCOPED_TRACE(c.size);
    const std::string address = server.base_url() + "/" + std::to_string(c.size);
    const Answer answer = call_api_request(
        *state, {{"request", {{"method", "GET"}, {"url", address}, {"headers", json::array()}}}});
    ASSERT_TRUE(answer.ok) << answer.payload;
    const std::string expected = pattern(c.size);
    const json value = json::parse(answer.payload);
    EXPECT_EQ(value["status"], 200);
    EXPECT_EQ(value["contentType"], "application/octet-stream");
    EXPECT_TRUE(value["workspaceId"].is_null());
    if (c.beside) {
      EXPECT_EQ(answer.payload,
                R"({"status":200,"contentType":"application/octet-stream","workspaceId":null})");
      EXPECT_EQ(answer.bytes_key, "body");
      ASSERT_TRUE(answer.bytes && answer.bytes->complete());
      EXPECT_TRUE(answer.bytes->from(0).bytes == expected);
    } else {
      EXPECT_TRUE(answer.bytes_key.empty());
      EXPECT_TRUE(value["bodyBase64"].get<std::string>() == encode_base64(expected));
    }
  }
}

// A large body whose length is announced reaches the answer while it arrives: the answer comes
// as soon as the head is in, its bytes follow, and a body that breaks off fails them with the
// executor's own sentence.
TEST(ApiRequestCommandBody, AnnouncedLargeBodiesGoOnWhileTheyArrive) {
  const std::string whole(1024 * 1024, 'w');
  testing::Gate answered_whole, answered_broken;  // one for each request
  LoopbackHttpServer server{[&](const ReceivedRequest& request, ReplyWriter& out) {
    testing::Gate& answered = request.target == "/broken" ? answered_broken : answered_whole;
    out.write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: " +
              std::to_string(whole.size()) + "\r\n\r\n");
    out.write(std::string_view(whole).substr(0, whole.size() / 2));
    // The second half is held back until the responder has run, so an answer that waited for all
    // 1,048,576 bytes could not be the one to open this gate.
    answered.wait();
    if (request.target == "/broken") return;  // closed before the announced length
    out.write(std::string_view(whole).substr(whole.size() / 2));
  }};
  auto state = state_with_base(server.base_url());
  for (const std::string path : {"/whole", "/broken"}) {
    SCOPED_TRACE(path);
    testing::Gate& answered = path == "/broken" ? answered_broken : answered_whole;
    std::optional<desktop::CommandAnswer> answer;
    std::mutex mutex;
    desktop::CommandResponder responder([&](desktop::CommandAnswer given) {
      std::lock_guard lock(mutex);
      answer = std::move(given);
      answered.open();
    });
    // The call has a thread of its own so that the answer can be examined while the body is still
    // on its way. The join must come before the checks on the finished body.
    std::thread call([&] {
      api_request(
          *state,
          {{"request",
            {{"method", "GET"}, {"url", server.base_url() + path}, {"headers", json::array()}}}},
          responder);
    });
    ASSERT_TRUE(answered.wait());
    {
      std::lock_guard lock(mutex);
      ASSERT_TRUE(answer && answer->ok) << (answer ? answer->payload : "no answer");
      EXPECT_EQ(answer->payload,
                R"({"status":200,"contentType":"application/pdf","workspaceId":null})");
      EXPECT_EQ(answer->bytes_key, "body");
      // The sentence for a broken body is already part of the answer, for /whole too, since the
      // body's end is still open.
      EXPECT_EQ(answer->bytes_failure, kRequestNotSent);
      // This is the announced length, not the amount received, so /broken shows the full size as
      // well.
      ASSERT_EQ(answer->bytes->size(), whole.size());
    }
    call.join();
    if (path == "/whole") {
      EXPECT_TRUE(answer->bytes->complete());
      EXPECT_TRUE(answer->bytes->from(0).bytes == whole);
    } else {
      EXPECT_FALSE(answer->bytes->complete());
      // The inner from(0) gives the bytes that did arrive; asking from just behind them reaches
      // the break, which is reported as failed.
      EXPECT_TRUE(answer->bytes->from(answer->bytes->from(0).bytes.size()).failed);
    }
  }
}

TEST_F(ApiRequestCommand, ArgumentErrorsComeBeforeTheMissingBase) {
  auto unconfigured = state_with_base(std::nullopt);
  // Has no body key and is still well formed, as the last call of this test shows. The array form
  // is stricter: without its fourth place it is refused.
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
  const Answer well_formed = call_api_request(*unconfigured, {{"request", good}});
  EXPECT_FALSE(well_formed.ok);
  EXPECT_EQ(well_formed.payload, kApiAddressNotConfigured);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ApiRequestCommand, FailuresAreTheFixedSentences) {
  auto state = state_with_base(base_);
  // The address ends in /apix, so it begins with the text of the base but does not lie under it.
  const Answer outside = call_api_request(
      *state, {{"request", {{"method", "GET"}, {"url", base_ + "x"}, {"headers", json::array()}}}});
  EXPECT_EQ(outside.payload, kApiAddressNotConfigured);
  const Answer head = call_api_request(
      *state, {{"request", {{"method", "HEAD"}, {"url", base_}, {"headers", json::array()}}}});
  EXPECT_EQ(head.payload, kRequestNotSent);
  // The fixture's server names a workspace in each reply, yet the state holds none after these two
  // refused calls.
  EXPECT_FALSE(state->workspace_id.get().has_value());
}

}  // namespace
}  // namespace quorvane

/*
 * Runs the form-posting helper and its HTTP clients against a loopback server and checks how
 * transport results turn into sign-in results. A reply with any status counts as an answer; a
 * missing reply, or an unreadable body at 400 or above, becomes network_failed. The server records
 * what it received, which lets the tests also prove that one call sends one request. The last test
 * needs no server: it maps OAuth error bodies to sign-in errors, with a fallback chosen by the
 * caller.
 */
#include "src/signin/token_endpoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/http/http_client.h"
#include "tests/support/loopback_http_server.h"

namespace quorvane {
namespace {

using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::ReplyWriter;

TEST(PostForm, SendsOnePostWithFormAndJsonHeaders) {
  LoopbackHttpServer server([](const ReceivedRequest&, ReplyWriter& out) {
    out.reply(200, {{"Content-Type", "application/json"}}, "{}");
  });
  auto client = make_token_endpoint_client(kTokenEndpointTimeout);
  auto reply = post_form(*client, server.base_url() + "/oauth/token", "a=1&b=%2F");
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, "{}");
  auto requests = server.requests();
  // Stops the test here if nothing arrived, because the checks below index requests[0].
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/oauth/token");
  // Comparing the whole list of values also catches a header that is sent twice or carries an
  // added charset.
  EXPECT_EQ(requests[0].values("content-type"),
            std::vector<std::string>{"application/x-www-form-urlencoded"});
  EXPECT_EQ(requests[0].values("accept"), std::vector<std::string>{"application/json"});
  // The body must arrive exactly as passed in: %2F is already encoded, and encoding it again would
  // give %252F.
  EXPECT_EQ(requests[0].body.value_or(""), "a=1&b=%2F");
}

TEST(PostForm, EveryStatusIsAReplyAndOnlyUnreadableErrorsFail) {
  struct {
    int status;
    std::string body;
    bool ok;
    // Compared only in rows where ok is true; failing rows are checked for their error instead.
    std::string expected_body;
  } cases[] = {
      {500, R"({"error":"server_error"})", true, R"({"error":"server_error"})"},
      {400, "plain words", true, "plain words"},
      {302, "moved", true, "moved"},  // not followed
      {204, "", true, ""},
      {200, std::string("\xff\xfe", 2), true, ""},  // unreadable success body reads as empty
      {400, std::string("{\"error\":\"\xff\"}"), false, ""},
      {503, std::string("\xc3"), false, ""},
  };
  auto client = make_token_endpoint_client(kTokenEndpointTimeout);
  for (const auto& c : cases) {
    // A new server for each row starts with an empty request list, so the count below belongs to
    // this row alone.
    LoopbackHttpServer server([&](const ReceivedRequest&, ReplyWriter& out) {
      std::vector<std::pair<std::string, std::string>> headers;
      // Gives a client that follows redirects somewhere to go; the request count would then rise
      // above one.
      if (c.status == 302) headers.push_back({"Location", "/elsewhere"});
      out.reply(c.status, headers, c.body);
    });
    auto reply = post_form(*client, server.base_url() + "/oauth/token", "x=1");
    ASSERT_EQ(reply.ok(), c.ok) << c.status;
    // One request even for 302, 500 and 503: redirects are not followed and server errors are not
    // retried.
    EXPECT_EQ(server.requests().size(), 1u) << c.status;
    if (!c.ok) {
      EXPECT_EQ(reply.error(), SignInError::network_failed);
      continue;
    }
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->body, c.expected_body);
  }
}

// Below 400 the issuer has answered even when its body cannot be read: the body counts as empty.
// An error reply needs its body, so there the same faults are network_failed.
TEST(PostForm, UnreadableBodyIsEmptyBelow400AndNetworkFailedAbove) {
  constexpr std::size_t kLimit = 1024;
  struct Body {
    const char* name;
    std::string head_fields;  // after the status line, before the blank line
    std::string bytes;        // written after the blank line, then the connection closes
  };
  const Body bodies[] = {
      {"over the limit", "Content-Length: 1025\r\n", std::string(kLimit + 1, 'a')},
      {"cut short", "Content-Length: 100\r\n", R"({"access_to)"},
      // Text, so that only the failed decoding can make it unreadable.
      {"bad gzip", "Content-Encoding: gzip\r\nContent-Length: 16\r\n", "this is not gzip"},
  };
  HttpClientOptions options;
  options.body_limit = kLimit;
  // Built from options and not with make_token_endpoint_client, because the test needs a body
  // limit small enough to exceed by one byte: 1025 against 1024.
  auto client = make_http_client(options);
  for (const Body& body : bodies) {
    // Two statuses on each side of 400, so every broken body is tried under both rules.
    for (int status : {200, 302, 400, 503}) {
      SCOPED_TRACE(std::string(body.name) + ", status " + std::to_string(status));
      LoopbackHttpServer server([&](const ReceivedRequest&, ReplyWriter& out) {
        // Written as raw bytes so that the headers can contradict the body: the cut-short case
        // promises 100 bytes, sends 11 and closes the connection.
        out.write("HTTP/1.1 " + std::to_string(status) + " X\r\n" + body.head_fields +
                  "Connection: close\r\n\r\n" + body.bytes);
      });
      auto reply = post_form(*client, server.base_url() + "/oauth/token/revoke", "x=1");
      if (status >= 400) {
        EXPECT_FALSE(reply.ok());
        // Skips to the next status where an ASSERT would end the test, so one wrong combination
        // does not hide the others.
        if (reply.ok()) continue;
        EXPECT_EQ(reply.error(), SignInError::network_failed);
        continue;
      }
      EXPECT_TRUE(reply.ok()) << "network_failed";
      if (!reply.ok()) continue;
      EXPECT_EQ(reply->status, status);
      EXPECT_EQ(reply->body, "");
    }
  }
}

TEST(PostForm, NoReplyIsNetworkFailed) {
  // Declared outside the block because it has to outlive the server whose port it names.
  std::string url;
  {
    LoopbackHttpServer server([](const ReceivedRequest&, ReplyWriter&) {});
    url = server.base_url() + "/oauth/token";
  }  // nobody listens on that port any more
  auto client = make_token_endpoint_client(kTokenEndpointTimeout);
  auto reply = post_form(*client, url, "x=1");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), SignInError::network_failed);

  // A connection closed without any reply.
  LoopbackHttpServer silent([](const ReceivedRequest&, ReplyWriter&) {});
  auto closed = post_form(*client, silent.base_url() + "/oauth/token", "x=1");
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error(), SignInError::network_failed);
}

// A token endpoint that never answers costs one time-out, not a hung sign-in.
TEST(TokenEndpointClient, GivesUpAfterItsTimeOut) {
  // Declared before the server, so it is destroyed after it; the handler reads it by reference
  // from the server's side.
  std::atomic<bool> release{false};
  LoopbackHttpServer silent([&](const ReceivedRequest&, ReplyWriter&) {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  auto client = make_token_endpoint_client(std::chrono::milliseconds(200));
  // Calls send directly to see the transport's own error kind; post_form would report a
  // SignInError instead.
  auto reply = client->send({"POST", silent.base_url() + "/oauth/token", {}, std::string("a=b")});
  // Ends the handler's loop before the first assertion that can leave the test, otherwise a
  // failure would leave the handler spinning.
  release.store(true);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind, HttpErrorKind::timed_out);
}

TEST(ClassifyOAuthError, RecognisesOnlyTheExactWords) {
  // The comparison is exact: different case, a hyphen for the underscore or a trailing space all
  // fall back, as do bodies that are not an object with a text member named error. The 64 and 65
  // character rows expect the same result, so they show only that long words are tolerated.
  const auto fallback = SignInError::refresh_rejected;
  struct {
    std::string body;
    SignInError expected;
  } cases[] = {
      {R"({"error":"invalid_grant"})", SignInError::sign_in_required},
      {R"({"error":"invalid_grant","error_description":"expired"})", SignInError::sign_in_required},
      {R"({"error":"access_denied"})", SignInError::cancelled},
      {R"({"error":"INVALID_GRANT"})", fallback},
      {R"({"error":"invalid-grant"})", fallback},
      {R"({"error":"invalid_grant "})", fallback},
      {R"({"error":"server_error"})", fallback},
      {R"({"error":""})", fallback},
      {R"({"error":")" + std::string(65, 'a') + "\"}", fallback},
      {R"({"error":")" + std::string(64, 'a') + "\"}", fallback},
      {R"({"error":null})", fallback},
      {R"({"error":5})", fallback},
      {R"({"message":"invalid_grant"})", fallback},
      {R"(["invalid_grant"])", fallback},
      {R"("invalid_grant")", fallback},
      {"invalid_grant", fallback},
      {"<html>503</html>", fallback},
      {"", fallback},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify_oauth_error(c.body, fallback), c.expected) << c.body;
  // A second fallback value shows that the caller's choice is returned, not a fixed
  // refresh_rejected.
  EXPECT_EQ(classify_oauth_error("{}", SignInError::exchange_rejected),
            SignInError::exchange_rejected);
}

}  // namespace
}  // namespace quorvane

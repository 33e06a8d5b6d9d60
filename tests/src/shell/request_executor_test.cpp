/*
 * Checks execute_api_request against a loopback server, from the address test through method,
 * headers and body to the limits on the reply. Most tests set a reply on a Service, run one
 * request through the shared client and then compare both the result and what the server received.
 * Refusals come as one of two fixed sentences: one for an address outside the base, the other for
 * whatever else stops the request or its reply. An HTTP error status is no failure but an ordinary
 * reply.
 */
#include "src/shell/request_executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/http/http_client.h"
#include "tests/support/gzip_test_data.h"
#include "tests/support/loopback_http_server.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::ReplyWriter;
using Headers = std::vector<std::pair<std::string, std::string>>;

// A service under "/api" that answers every request with the reply the test set.
class Service {
 public:
  // The handler runs on the server's side while the test thread may be setting the next reply, so
  // both take the lock.
  Service()
      : server_([this](const ReceivedRequest&, ReplyWriter& out) {
          std::lock_guard lock(mutex_);
          out.reply(status_, headers_, body_);
        }) {}
  // The reply serves every later request until the next call. Before the first call it is 200 with
  // no headers and an empty body.
  void answer(int status, Headers headers, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    headers_ = std::move(headers);
    body_ = std::move(body);
  }
  std::string base() const { return server_.base_url() + "/api"; }
  std::vector<ReceivedRequest> requests() const { return server_.requests(); }
  std::uint16_t port() const { return server_.port(); }

 private:
  std::mutex mutex_;
  int status_ = 200;
  Headers headers_;
  std::string body_;
  // Declared last so that the handler finds the lock and the reply fields already built, and so
  // that the server is destroyed before them.
  LoopbackHttpServer server_;
};

// The program's client: its limits are part of what these tests show.
const HttpClient& api_client() {
  static const std::shared_ptr<HttpClient> client = make_api_client();
  return *client;
}

ApiRequest get(std::string url) {
  return {"GET", std::move(url), {}, std::nullopt};
}

TEST(ExecuteApiRequest, AddressMustBeTheBaseOrUnderIt) {
  Service service;
  const std::string base = service.base();
  struct Case {
    std::string url;
    bool sent;
  };
  // The address is compared as exact text, so capitals in the scheme or host are refused.
  // substr(0, size - 4) cuts off /api, substr(4) keeps what follows http, and substr(16) skips 7
  // characters of scheme and 9 of host. The added 0 turns a port such as 5000 into 50000.
  const std::vector<Case> cases = {
      {base, true},
      {base + "/v1/companies?limit=20", true},
      {base + "/", true},
      {base + "v1", false},
      {base.substr(0, base.size() - 4), false},  // the origin without the base's path
      {"HTTP" + base.substr(4) + "/v1", false},
      {"http://LOCALHOST" + base.substr(16) + "/v1", false},
      {"http://127.0.0.1:" + std::to_string(service.port()) + "0/api/v1", false},
      {" " + base + "/v1", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::size_t before = service.requests().size();
    auto reply = execute_api_request(api_client(), base, get(c.url));
    EXPECT_EQ(reply.ok(), c.sent) << c.url;
    if (!c.sent) {
      EXPECT_EQ(reply.error(), kApiAddressNotConfigured) << c.url;
    }
    // The server's own count is the proof: a refused address leaves it unchanged, a permitted one
    // raises it by exactly one.
    EXPECT_EQ(service.requests().size(), before + (c.sent ? 1 : 0)) << c.url;
  }
  // An added port on a base without one, and the address tested before the method.
  EXPECT_EQ(execute_api_request(api_client(), "https://api.quorvane.test",
                                get("https://api.quorvane.test:443/v1"))
                .error(),
            kApiAddressNotConfigured);
  EXPECT_EQ(
      execute_api_request(api_client(), base, {"HEAD", "https://elsewhere.test/", {}, {}}).error(),
      kApiAddressNotConfigured);
}

TEST(ExecuteApiRequest, Methods) {
  Service service;
  struct Case {
    std::string given;
    std::string sent;  // "" when refused
  };
  // Methods are matched without regard to ASCII case and sent in capitals. Nothing is trimmed, so
  // a space or line break beside GET leads to a refusal, and the accented letter, two bytes in
  // UTF-8, is not taken for an E.
  const std::vector<Case> cases = {
      {"get", "GET"},       {"Put", "PUT"}, {"post", "POST"},   {"pAtCh", "PATCH"},
      {"DELETE", "DELETE"}, {"GET ", ""},   {" GET", ""},       {"HEAD", ""},
      {"OPTIONS", ""},      {"", ""},       {"G\xc3\x89T", ""}, {"GET\r\n", ""},
  };
  for (const Case& c : cases) {
    const std::size_t before = service.requests().size();
    auto reply = execute_api_request(api_client(), service.base(),
                                     {c.given, service.base() + "/v1", {}, {}});
    if (c.sent.empty()) {
      ASSERT_FALSE(reply.ok()) << c.given;
      EXPECT_EQ(reply.error(), kRequestNotSent);
      EXPECT_EQ(service.requests().size(), before);
    } else {
      ASSERT_TRUE(reply.ok()) << c.given;
      EXPECT_EQ(service.requests().back().method, c.sent);
    }
  }
}

TEST(ExecuteApiRequest, ForwardsOnlyTheSixHeaders) {
  Service service;
  ApiRequest request = get(service.base() + "/v1");
  // The names that pass are authorization, accept, content-type, x-quorvane-request, x-tk-visitor
  // and x-tk-session. The values given here for other names must not reach the server.
  request.headers = {
      {"Authorization", "Bearer token-1"},
      {"cookie", "session=1"},
      {"user-agent", "page"},
      {"origin", "https://evil.test"},
      {"accept-encoding", "br"},
      {"host", "elsewhere.test"},
      {"accept", "text/plain"},
      {"accept", "application/json"},  // same spelling: the later one wins
      {"X-Quorvane-Request", "1"},
      {"x-tk-visitor", "v1"},
      {"x-tk-visitor", "v2"},  // "x-" headers are all sent
      {"x-tk-session", "s1"},
      {"Content-Type", "application/json"},
      {"x-other", "dropped"},
  };
  ASSERT_TRUE(execute_api_request(api_client(), service.base(), request).ok());
  const ReceivedRequest seen = service.requests().back();
  // Looked up in the raw head because the spelling of the name has to survive as the caller wrote
  // it.
  EXPECT_NE(seen.head.find("\r\nAuthorization: Bearer token-1\r\n"), std::string::npos);
  EXPECT_NE(seen.head.find("\r\nX-Quorvane-Request: 1\r\n"), std::string::npos);
  EXPECT_EQ(seen.values("accept"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(seen.values("x-tk-visitor"), (std::vector<std::string>{"v1", "v2"}));
  EXPECT_EQ(seen.values("x-tk-session"), std::vector<std::string>{"s1"});
  EXPECT_EQ(seen.values("content-type"), std::vector<std::string>{"application/json"});
  EXPECT_FALSE(seen.has("cookie"));
  EXPECT_FALSE(seen.has("origin"));
  EXPECT_FALSE(seen.has("x-other"));
  EXPECT_NE(seen.values("user-agent"), std::vector<std::string>{"page"});
  // This is the client's own offer, which goes out in place of the caller's br.
  EXPECT_EQ(seen.values("accept-encoding"), std::vector<std::string>{"gzip"});
  EXPECT_EQ(seen.values("host"),
            std::vector<std::string>{"127.0.0.1:" + std::to_string(service.port())});

  // Without a forwarded accept header the client's own "*/*" goes out; a header value that
  // would split the request is refused as a whole.
  ASSERT_TRUE(execute_api_request(api_client(), service.base(), get(service.base())).ok());
  EXPECT_EQ(service.requests().back().values("accept"), std::vector<std::string>{"*/*"});
  ApiRequest split = get(service.base());
  split.headers = {{"x-tk-session", "a\r\nx-injected: 1"}};
  EXPECT_EQ(execute_api_request(api_client(), service.base(), split).error(), kRequestNotSent);
}

TEST(ExecuteApiRequest, Bodies) {
  Service service;
  struct Case {
    std::optional<std::string> body;
    std::vector<std::string> length;
  };
  // An empty body and no body are different requests: the first announces length 0, the second has
  // no content-length at all. The JSON text is 15 bytes long. The last check compares optionals,
  // so an empty string does not pass for a missing body.
  const std::vector<Case> cases = {
      {std::string("{\"name\":\"Acme\"}"), {"15"}},
      {std::string(), {"0"}},
      {std::nullopt, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(execute_api_request(api_client(), service.base(),
                                    {"POST", service.base() + "/v1", {}, c.body})
                    .ok());
    const ReceivedRequest seen = service.requests().back();
    EXPECT_EQ(seen.values("content-length"), c.length);
    EXPECT_FALSE(seen.has("transfer-encoding"));
    EXPECT_EQ(seen.body, c.body);
  }
}

TEST(ExecuteApiRequest, Replies) {
  Service service;
  const std::string uuid = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  std::string upper = uuid;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    int status;
    Headers headers;
    std::string body;
    std::string content_type;
    // Empty when the header is missing or malformed. Such a reply still succeeds, only without a
    // workspace id.
    std::optional<std::string> workspace;
  };
  // The malformed ids each break one rule. The g replaces the first digit and keeps the length of
  // 36. In the last row the hyphen at index 8 becomes 0 while the one at index 13 stays, so the
  // length is right and only the pattern is wrong.
  const std::vector<Case> cases = {
      {"redirect returned, not followed", 302, {{"Location", "/api/elsewhere"}}, "", "", {}},
      {"server error is a reply",
       500,
       {{"Content-Type", "application/json"}},
       "{\"error\":1}",
       "application/json",
       {}},
      {"first content type",
       200,
       {{"content-type", "text/a"}, {"Content-Type", "text/b"}},
       "x",
       "text/a",
       {}},
      {"workspace lowered", 200, {{"X-Quorvane-Workspace", upper}}, "", "", uuid},
      {"first workspace header",
       200,
       {{"x-quorvane-workspace", uuid}, {"x-quorvane-workspace", "x"}},
       "",
       "",
       uuid},
      {"workspace of 35", 200, {{"x-quorvane-workspace", uuid.substr(1)}}, "", "", {}},
      {"workspace of 37", 200, {{"x-quorvane-workspace", uuid + "0"}}, "", "", {}},
      {"workspace with a g",
       200,
       {{"x-quorvane-workspace", std::string("g").append(uuid, 1)}},
       "",
       "",
       {}},
      {"workspace hyphen moved",
       200,
       {{"x-quorvane-workspace",
         uuid.substr(0, 8) + "0" + uuid.substr(9, 4) + "-" + uuid.substr(14)}},
       "",
       "",
       {}},
  };
  for (const Case& c : cases) {
    service.answer(c.status, c.headers, c.body);
    const std::size_t before = service.requests().size();
    auto reply = execute_api_request(api_client(), service.base(), get(service.base() + "/v1"));
    ASSERT_TRUE(reply.ok()) << c.name;
    EXPECT_EQ(reply->status, c.status) << c.name;
    EXPECT_EQ(reply->content_type, c.content_type) << c.name;
    EXPECT_EQ(reply->body, c.body) << c.name;
    EXPECT_EQ(reply->workspace_id, c.workspace) << c.name;
    // One request for each reply: a redirect is handed back without a second request, and a 500 is
    // not tried again.
    EXPECT_EQ(service.requests().size(), before + 1) << c.name;
  }
}

TEST(ExecuteApiRequest, BodyLimitOf32MiB) {
  Service service;
  const std::string at_limit(kApiReplyBodyLimit, 'a');
  service.answer(200, {}, at_limit);
  auto reply = execute_api_request(api_client(), service.base(), get(service.base()));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->body.size(), kApiReplyBodyLimit);

  // One byte too many fails the whole call; the caller does not get a shortened body.
  service.answer(200, {}, at_limit + "a");
  EXPECT_EQ(execute_api_request(api_client(), service.base(), get(service.base())).error(),
            kRequestNotSent);

  // gzip is decoded and the limit counts the decoded bytes.
  service.answer(200, {{"Content-Encoding", "gzip"}}, testing::gzip("{\"items\":[]}"));
  reply = execute_api_request(api_client(), service.base(), get(service.base()));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->body, "{\"items\":[]}");
  service.answer(200, {{"Content-Encoding", "gzip"}}, testing::gzip(at_limit + "a"));
  EXPECT_EQ(execute_api_request(api_client(), service.base(), get(service.base())).error(),
            kRequestNotSent);
}

TEST(ExecuteApiRequest, FailuresBeforeAndDuringTheReply) {
  // Declared before the server whose handler reads it, so that it is destroyed after that server.
  std::atomic<bool> release{false};
  LoopbackHttpServer stalling([&](const ReceivedRequest&, ReplyWriter& out) {
    // Announces 1000 bytes, delivers 16 and then keeps the connection open, so it is the client's
    // time-out that has to end the exchange.
    out.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart of the body");
    while (!release.load()) std::this_thread::sleep_for(5ms);
  });
  const std::string base = stalling.base_url();
  const auto started = std::chrono::steady_clock::now();
  HttpClientOptions short_wait(300ms, 300ms, kApiReplyBodyLimit);
  EXPECT_EQ(execute_api_request(*make_http_client(short_wait), base, get(base + "/v1")).error(),
            kRequestNotSent);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // Ends the handler's loop. The checks above are EXPECT and not ASSERT, so a failure there cannot
  // skip this line.
  release.store(true);

  std::uint16_t closed_port;
  {
    // Takes a port and gives it up at the end of the block, so the request below finds no listener
    // there.
    LoopbackHttpServer gone([](const ReceivedRequest&, ReplyWriter&) {});
    closed_port = gone.port();
  }
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port);
  EXPECT_EQ(execute_api_request(api_client(), closed, get(closed + "/v1")).error(),
            kRequestNotSent);
  // An address the client will not use, although it lies under the base.
  EXPECT_EQ(execute_api_request(api_client(), "http://example.test", get("http://example.test/v1"))
                .error(),
            kRequestNotSent);
}

}  // namespace
}  // namespace quorvane

/*
 * Runs the client from make_http_client against a loopback server whose handler scripts each
 * reply, down to raw bytes where a broken one is needed. A send ends either in a reply, whatever
 * its status, or in an error that carries a kind, whether the reply head had arrived, and the
 * status. A sink passed to send can take the body while it arrives. Tests that need a fixed order
 * between client and server use a gate or a flag, declared before the server because its handler
 * refers to it.
 */
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/gate.h"
#include "tests/support/gzip_test_data.h"
#include "tests/support/loopback_http_server.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::ReplyWriter;

// The third value is the limit on the decoded body in bytes; the cases with 1000 and 1001 bytes
// below depend on it.
HttpClientOptions short_options() {
  return {2s, 2s, 1000};
}

LoopbackHttpServer::Handler answer(int status,
                                   std::vector<std::pair<std::string, std::string>> headers,
                                   std::string body) {
  // Captures copies, because the handler runs after this function's parameters are gone. Every
  // request to the server gets the same reply.
  return [=](const ReceivedRequest&, ReplyWriter& out) { out.reply(status, headers, body); };
}

TEST(HttpClient, SendsTheRequestAsWritten) {
  LoopbackHttpServer server(answer(200, {}, "ok"));
  auto client = make_http_client(short_options());

  HttpRequest with_body{
      "PATCH",
      server.base_url() + "/v1/items?x=1",
      {{"Authorization", "Bearer abc"}, {"x-a", "1"}, {"x-a", "2"}, {"x-empty", ""}},
      std::string("{\"a\":1}")};
  ASSERT_TRUE(client->send(with_body).ok());
  // An empty string is a body of length zero, while std::nullopt further down means no body at
  // all; the two must look different on the wire.
  HttpRequest empty_body{"POST", server.base_url() + "/", {}, std::string()};
  ASSERT_TRUE(client->send(empty_body).ok());
  HttpRequest no_body{
      "PUT", server.base_url() + "/", {{"Accept", "application/json"}}, std::nullopt};
  ASSERT_TRUE(client->send(no_body).ok());

  const auto seen = server.requests();
  // Stops here on a wrong count, since the checks below index the first three requests.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "PATCH");
  EXPECT_EQ(seen[0].target, "/v1/items?x=1");
  EXPECT_NE(seen[0].head.find("\r\nAuthorization: Bearer abc\r\n"), std::string::npos);
  // A repeated header is sent once for each entry, in the given order, neither merged nor
  // overwritten. An empty value is still sent as a header.
  EXPECT_EQ(seen[0].values("x-a"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(seen[0].values("x-empty"), std::vector<std::string>{""});
  EXPECT_EQ(seen[0].body, "{\"a\":1}");
  // The client adds this value only when the caller gives none: the third request sets its own
  // Accept and must show that one alone.
  EXPECT_EQ(seen[0].values("accept"), std::vector<std::string>{"*/*"});
  EXPECT_EQ(seen[0].values("accept-encoding"), std::vector<std::string>{"gzip"});
  EXPECT_EQ(seen[0].values("user-agent"), std::vector<std::string>{std::string(http_user_agent())});
  // No content type of the client's own and no 100-continue wait.
  EXPECT_FALSE(seen[0].has("content-type"));
  EXPECT_FALSE(seen[0].has("expect"));

  // The explicit zero tells the server that the body is empty rather than missing.
  EXPECT_EQ(seen[1].values("content-length"), std::vector<std::string>{"0"});
  EXPECT_EQ(seen[1].body, "");

  EXPECT_EQ(seen[2].method, "PUT");
  // With neither header the request announces no body, which is what std::nullopt asks for.
  EXPECT_FALSE(seen[2].has("content-length"));
  EXPECT_FALSE(seen[2].has("transfer-encoding"));
  EXPECT_EQ(seen[2].values("accept"), std::vector<std::string>{"application/json"});
}

TEST(HttpClient, AnyStatusIsAReplyAndRedirectsAreNotFollowed) {
  for (int status : {200, 204, 302, 404, 500}) {
    LoopbackHttpServer server(answer(
        status,
        {{"Location", "/elsewhere"}, {"Content-Type", "text/plain"}, {"content-type", "second"}},
        status == 204 ? "" : "body"));
    // Status 204 never has a body in HTTP, so the server sends none for it and the reply's must be
    // empty.
    auto reply = make_http_client(short_options())->send({"GET", server.base_url() + "/", {}, {}});
    ASSERT_TRUE(reply.ok()) << status;
    EXPECT_EQ(reply->status, status);
    EXPECT_EQ(reply->body, status == 204 ? "" : "body");
    // The lookup ignores case, and of the two content types sent it returns the first.
    ASSERT_NE(reply->header("CONTENT-TYPE"), nullptr);
    EXPECT_EQ(*reply->header("CONTENT-TYPE"), "text/plain");
    // The Location is relative, so a followed redirect would come back to this same server and
    // make the count two.
    EXPECT_EQ(server.requests().size(), 1u) << "followed a redirect";
  }
}

TEST(HttpClient, BodyLimitCountsDecodedBytes) {
  struct Case {
    const char* name;
    std::string body;
    bool gzip;
    bool ok;
  };
  // The last case is what separates the two ways of counting: 1001 equal letters pack into far
  // fewer than 1000 bytes, so a limit on received bytes would let it through.
  const std::vector<Case> cases = {
      {"at the limit", std::string(1000, 'a'), false, true},
      {"one byte over", std::string(1001, 'a'), false, false},
      {"gzip at the limit", std::string(1000, 'b'), true, true},
      {"gzip small on the wire, over when decoded", std::string(1001, 'b'), true, false},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (c.gzip) headers.push_back({"Content-Encoding", "gzip"});
    LoopbackHttpServer server(answer(200, headers, c.gzip ? testing::gzip(c.body) : c.body));
    auto reply = make_http_client(short_options())->send({"GET", server.base_url() + "/", {}, {}});
    ASSERT_EQ(reply.ok(), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(reply->body, c.body) << c.name;
    } else {
      // The limit is hit while reading the body, so the error still reports the head and its
      // status.
      EXPECT_EQ(reply.error().kind, HttpErrorKind::too_large) << c.name;
      EXPECT_TRUE(reply.error().reply_head_received) << c.name;
      EXPECT_EQ(reply.error().status, 200) << c.name;
    }
  }
}

// A sink that takes the body has it piece by piece as it arrives, decoded and within the limit;
// one that declines leaves it to the reply.
TEST(HttpClient, ASinkTakesTheBodyAsItArrives) {
  // begin gets the head before any body bytes, and its result decides who receives the body: true
  // sends it to take, false leaves it in the reply. The gate is optional and used by one request
  // only.
  struct Sink : HttpBodySink {
    bool take_it = true;
    int status_seen = 0;
    std::string type_seen;
    std::string body;
    testing::Gate* first_half = nullptr;
    bool begin(const HttpReply& head) override {
      status_seen = head.status;
      if (const std::string* type = head.header("content-type")) type_seen = *type;
      return take_it;
    }
    void take(std::string_view bytes) override {
      body.append(bytes);
      // Compares the total and not the size of one piece, because 600 bytes may arrive in several
      // calls. With 400 and then 200 bytes, the gate opens on the second call.
      if (first_half && body.size() >= 600) first_half->open();
    }
  };
  const std::string whole = std::string(600, 'f') + std::string(400, 's');
  // Declared before the server so that it outlives the handler, which holds a reference to it.
  testing::Gate first_half;
  LoopbackHttpServer server([&](const ReceivedRequest& request, ReplyWriter& out) {
    const bool gzip = request.target == "/gzip";
    const std::string sent = gzip ? testing::gzip(whole) : whole;
    // For /over the announced length and the bytes sent are both 1001, so the reply is well formed
    // and only the limit can end it.
    const std::size_t extra = request.target == "/over" ? 1 : 0;
    // Content-Length counts the bytes on the wire, so for /gzip it is the packed size and not the
    // 1000 of the text.
    out.write("HTTP/1.1 203 Partial\r\nContent-Type: text/plain\r\nContent-Length: " +
              std::to_string(sent.size() + extra) + (gzip ? "\r\nContent-Encoding: gzip" : "") +
              "\r\n\r\n");
    // For a plain body the cut falls where the f's end. For gzip it falls in the middle of the
    // packed data, so the decoder must carry on across the two writes.
    const std::size_t half = gzip ? sent.size() / 2 : 600;
    out.write(std::string_view(sent).substr(0, half));
    // The rest only once the sink has had the first part: a client that kept the body until
    // its end would never get there.
    if (request.target == "/gated") first_half.wait();
    out.write(std::string_view(sent).substr(half));
    if (extra) out.write("x");
  });
  auto client = make_http_client(short_options());
  for (const char* path : {"/plain", "/gzip"}) {
    Sink sink;
    auto reply = client->send({"GET", server.base_url() + path, {}, {}}, &sink);
    ASSERT_TRUE(reply.ok()) << path;
    EXPECT_EQ(sink.status_seen, 203) << path;
    EXPECT_EQ(sink.type_seen, "text/plain") << path;
    EXPECT_EQ(sink.body, whole) << path;
    EXPECT_TRUE(reply->body.empty()) << path;
    EXPECT_EQ(reply->status, 203);
  }
  Sink gated;
  gated.first_half = &first_half;
  auto long_options = short_options();
  // This exchange waits on both sides in turn, so it gets far more time than the usual two
  // seconds, which a busy machine could use up.
  long_options.overall_timeout = 60s;
  auto streamed =
      make_http_client(long_options)->send({"GET", server.base_url() + "/gated", {}, {}}, &gated);
  ASSERT_TRUE(streamed.ok());
  EXPECT_EQ(gated.body, whole);

  Sink over;
  auto too_large = client->send({"GET", server.base_url() + "/over", {}, {}}, &over);
  ASSERT_FALSE(too_large.ok());
  EXPECT_EQ(too_large.error().kind, HttpErrorKind::too_large);
  // The sink may already hold part of the body when the limit is hit, but the byte beyond 1000
  // must not reach it.
  EXPECT_LE(over.body.size(), 1000u);

  Sink declining;
  declining.take_it = false;
  auto kept = client->send({"GET", server.base_url() + "/plain", {}, {}}, &declining);
  ASSERT_TRUE(kept.ok());
  // Once begin has returned false, take is not called and the whole body is in the reply, as if no
  // sink had been passed.
  EXPECT_EQ(kept->body, whole);
  EXPECT_TRUE(declining.body.empty());
}

TEST(HttpClient, OtherContentCodingsPassThrough) {
  // The client asks for gzip only, so it hands on any other coding as received, without decoding
  // it and without failing.
  LoopbackHttpServer server(answer(200, {{"Content-Encoding", "br"}}, "\x0b\x02\x80raw"));
  auto reply = make_http_client(short_options())->send({"GET", server.base_url() + "/", {}, {}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->body, "\x0b\x02\x80raw");
}

// Bodies that end before their announced end, or that cannot be decoded. Each ends by itself, so a
// long time-out races none of them.
TEST(HttpClient, BrokenBodies) {
  struct Case {
    const char* name;
    std::string raw;
    HttpErrorKind kind;
  };
  // Announces 100 bytes, of which the first case sends 10 before the connection ends.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
  // No length is announced here, so the closing connection marks the end of the body. A cut can
  // then be noticed only because the gzip stream itself is incomplete.
  const std::string gzip_head =
      "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n";
  const std::string packed = testing::gzip(std::string(500, 'x'));
  const std::vector<Case> cases = {
      {"closed before the announced length", head + "0123456789", HttpErrorKind::body_interrupted},
      {"truncated gzip", gzip_head + packed.substr(0, packed.size() / 2),
       HttpErrorKind::body_interrupted},
      {"corrupt gzip", gzip_head + "definitely not gzip", HttpErrorKind::bad_reply},
  };
  for (const Case& c : cases) {
    LoopbackHttpServer server([&](const ReceivedRequest&, ReplyWriter& out) { out.write(c.raw); });
    auto reply = make_http_client({30s, 30s, 1000})->send({"GET", server.base_url() + "/", {}, {}});
    ASSERT_FALSE(reply.ok()) << c.name;
    EXPECT_EQ(reply.error().kind, c.kind)
        << c.name << ": " << http_error_kind_name(reply.error().kind);
    // All three replies start with a valid head, so the error must say that it arrived even though
    // the body was unusable.
    EXPECT_TRUE(reply.error().reply_head_received) << c.name;
  }
}

// A body that stops coming ends with the time-out, and the failure tells what had arrived. The
// time-out also covers connecting and the reply head, which a busy machine may not have finished
// by then: the head is not assumed to have come first, but must be told exactly when it came.
TEST(HttpClient, AStalledBodyEndsWithTheTimeOut) {
  // Notes whether begin was called, as the test's own evidence of whether the head came before the
  // time-out.
  struct Sink : HttpBodySink {
    bool began = false;
    std::string body;
    bool begin(const HttpReply&) override {
      began = true;
      return true;
    }
    void take(std::string_view bytes) override { body.append(bytes); }
  };
  testing::Gate given_up;
  LoopbackHttpServer server([&](const ReceivedRequest&, ReplyWriter& out) {
    out.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
    // Held until the client has given up. A client that never does sees the connection end when
    // the gate's bound runs out, and fails below with a body cut short.
    given_up.wait();
  });
  Sink sink;
  auto reply =
      make_http_client({300ms, 2s, 1000})->send({"GET", server.base_url() + "/", {}, {}}, &sink);
  // Opened before the assertions: a failing ASSERT returns from the test at once and would leave
  // the handler waiting.
  given_up.open();
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind, HttpErrorKind::timed_out)
      << http_error_kind_name(reply.error().kind);
  // Both outcomes are accepted, but the error must agree with the sink: status 200 if begin was
  // called, 0 if not.
  EXPECT_EQ(reply.error().reply_head_received, sink.began);
  EXPECT_EQ(reply.error().status, sink.began ? 200 : 0);
  // Any part of the ten bytes may have arrived, including none. A sink holding "0123" is compared
  // with the first four; one holding more than ten could not match.
  EXPECT_EQ(std::string("0123456789").substr(0, sink.body.size()), sink.body);
}

TEST(HttpClient, RefusesBeforeConnecting) {
  LoopbackHttpServer server(answer(200, {}, "ok"));
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string url;
    HttpHeader header;
    HttpErrorKind kind;
  };
  // The address cases carry a valid header and the header cases a valid address, so each kind of
  // error has one possible cause. A line break is refused in the name as well as in the value, as
  // it would start a new header line.
  const std::vector<Case> cases = {
      {"http://example.com:" + port + "/", {"a", "b"}, HttpErrorKind::refused_address},
      {"http://[::1]:" + port + "/", {"a", "b"}, HttpErrorKind::refused_address},
      {"ftp://127.0.0.1:" + port + "/", {"a", "b"}, HttpErrorKind::refused_address},
      {"file:///etc/passwd", {"a", "b"}, HttpErrorKind::refused_address},
      {"no address", {"a", "b"}, HttpErrorKind::refused_address},
      {"http://127.0.0.1:" + port + "/",
       {"x-a", "1\r\nx-injected: 1"},
       HttpErrorKind::refused_header},
      {"http://127.0.0.1:" + port + "/", {"x-a\r\nb", "1"}, HttpErrorKind::refused_header},
      {"http://127.0.0.1:" + port + "/", {"", "1"}, HttpErrorKind::refused_header},
  };
  for (const Case& c : cases) {
    auto reply = make_http_client(short_options())->send({"GET", c.url, {c.header}, {}});
    ASSERT_FALSE(reply.ok()) << c.url;
    EXPECT_EQ(reply.error().kind, c.kind) << c.url;
    EXPECT_FALSE(reply.error().reply_head_received);
  }
  // Must come before the loop below, which does connect.
  EXPECT_EQ(server.connection_count(), 0u);

  // Both loopback names the configuration accepts for plain http work.
  for (const std::string host : {"127.0.0.1", "localhost", "LOCALHOST"}) {
    // Host names ignore case, so the upper-case spelling has to pass the same check.
    auto reply = make_http_client(short_options())
                     ->send({"GET", "http://" + host + ":" + port + "/", {}, {}});
    EXPECT_TRUE(reply.ok()) << host;
  }
}

TEST(HttpClient, ConnectionRefused) {
  std::uint16_t closed_port;
  {
    // Lives only for this block: its port was in use a moment ago, and nothing listens there once
    // the server is destroyed.
    LoopbackHttpServer server(answer(200, {}, ""));
    closed_port = server.port();
  }
  auto reply = make_http_client(short_options())
                   ->send({"GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/", {}, {}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind, HttpErrorKind::connection);
}

TEST(HttpClient, MalformedReplyHead) {
  LoopbackHttpServer server(
      [](const ReceivedRequest&, ReplyWriter& out) { out.write("this is not http\r\n\r\n"); });
  auto reply = make_http_client(short_options())->send({"GET", server.base_url() + "/", {}, {}});
  ASSERT_FALSE(reply.ok());
  // The server did answer, but bytes that do not parse as a head do not count as one. The kind of
  // error is left open here.
  EXPECT_FALSE(reply.error().reply_head_received);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// The client gives up after the time-out it was made with.
TEST(HttpClientFactory, HonoursItsTimeOut) {
  // Atomic because the test's thread sets it while the handler's thread polls it. Until then the
  // handler writes nothing, so the client sees an open connection without a reply.
  std::atomic<bool> release{false};
  testing::LoopbackHttpServer silent([&](const testing::ReceivedRequest&, testing::ReplyWriter&) {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  HttpClientOptions options(std::chrono::milliseconds(200), std::chrono::milliseconds(200), 1000);
  const std::vector<std::shared_ptr<HttpClient>> clients = {make_http_client(options)};
  for (const auto& client : clients) {
    // A steady clock is not moved by changes to the system time, which could spoil the measured
    // span.
    const auto started = std::chrono::steady_clock::now();
    auto reply = client->send({"POST", silent.base_url() + "/oauth/token", {}, std::string("a=b")});
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().kind, HttpErrorKind::timed_out);
    EXPECT_FALSE(reply.error().reply_head_received);
    // Far above the 200 milliseconds configured, so a slow machine still passes, while a client
    // that ignored its time-out would not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
  release.store(true);
}

}  // namespace
}  // namespace quorvane

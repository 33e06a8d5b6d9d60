#include "oauth/callback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

const std::string kState = "Zk3uQ2l-b_Hn5xVjRr8mYc1TfW4gEiPo6dLsKqAS7a0";

// One client connection, from 127.0.0.1 unless told otherwise.
class Client {
 public:
  explicit Client(std::uint16_t port, const char* source = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (source) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      inet_pton(AF_INET, source, &local.sin_addr);
      EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    timeval limit{15, 0};  // a guard against a hanging test, not a measurement
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~Client() { ::close(fd_); }

  bool connected() const { return connected_; }
  void send(const std::string& bytes) { ASSERT_TRUE(try_send(bytes)); }
  // False once the listener has closed the connection.
  bool try_send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Everything until the listener closes the connection ("" when it closed without answer).
  std::string read_all() {
    std::string out;
    char buf[1024];
    for (;;) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

std::string callback(const std::string& query) {
  return "GET /callback?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
}

struct Running {
  std::uint16_t port;
  std::future<CallbackResult> result;
};

Running start(std::chrono::milliseconds timeout = 60s) {
  auto listener = open_loopback_listener();
  EXPECT_TRUE(listener.ok());
  std::uint16_t port = listener->port;
  auto result =
      std::async(std::launch::async, [socket = std::move(listener->socket), timeout]() mutable {
        return wait_for_callback(std::move(socket), kState, timeout);
      });
  return {port, std::move(result)};
}

TEST(CallbackListener, AcceptsTheCallbackAndAnswersThePage) {
  auto running = start();
  Client client(running.port);
  ASSERT_TRUE(client.connected());
  client.send(callback("code=the-code&state=" + kState));
  EXPECT_EQ(client.read_all(), callback_page());
  auto result = running.result.get();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, "the-code");
  EXPECT_EQ(callback_page().size(), 210u);

  // The listening socket is closed once the wait ends.
  Client late(running.port);
  EXPECT_FALSE(late.connected());
}

TEST(CallbackListener, ReadsARequestArrivingInSmallPieces) {
  auto running = start();
  Client client(running.port);
  std::string request = callback("state=" + kState + "&code=pieces");
  for (std::size_t i = 0; i < request.size(); i += 7) {
    client.send(request.substr(i, 7));
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(client.read_all(), callback_page());
  auto result = running.result.get();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, "pieces");
}

// Connections that must not end the wait; after each, a good callback still succeeds.
TEST(CallbackListener, WaitGoesOnAfterRefusedOrIgnoredConnections) {
  auto running = start(120s);
  {
    // Another loopback address: closed without any answer.
    Client other(running.port, "127.0.0.2");
    ASSERT_TRUE(other.connected());
    other.send(callback("code=stolen&state=" + kState));
    EXPECT_EQ(other.read_all(), "");
  }
  {
    // 9000 bytes without a blank line within the first 8192.
    Client big(running.port);
    big.send("GET /callback?code=x&state=" + kState +
             " HTTP/1.1\r\nX-Filler: " + std::string(9000, 'a'));
    EXPECT_EQ(big.read_all(), "");
  }
  {
    // Says nothing: closed after the 2-second read limit, without an answer.
    Client silent(running.port);
    EXPECT_EQ(silent.read_all(), "");
  }
  {
    // Peer gives up half-way.
    Client quitter(running.port);
    quitter.send("GET /callback?code=x");
  }
  for (const std::string& request :
       {"POST /callback?code=x&state=" + kState + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
        std::string("GET /favicon.ico HTTP/1.1\r\n\r\n"),
        "GET /callback/?code=x&state=" + kState + " HTTP/1.1\r\n\r\n"}) {
    Client client(running.port);
    client.send(request);
    EXPECT_EQ(client.read_all(), callback_page()) << request;
  }
  {
    Client not_text(running.port);
    not_text.send("GET /callback?code=\xff&state=" + kState + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(not_text.read_all(), "");
  }
  Client good(running.port);
  good.send(callback("code=finally&state=" + kState));
  EXPECT_EQ(good.read_all(), callback_page());
  auto result = running.result.get();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, "finally");
}

TEST(CallbackListener, FailuresOfTheCallbackEndTheWaitWithThePage) {
  struct {
    std::string query;
    OAuthError kind;
  } cases[] = {
      {"error=access_denied", OAuthError::cancelled},
      {"code=x&state=" + kState + "z", OAuthError::state_mismatch},
      {"code=x&code=x&state=" + kState, OAuthError::callback_invalid},
  };
  for (const auto& c : cases) {
    auto running = start();
    Client client(running.port);
    client.send(callback(c.query));
    EXPECT_EQ(client.read_all(), callback_page());
    auto result = running.result.get();
    ASSERT_FALSE(result.ok()) << c.query;
    EXPECT_EQ(result.error(), c.kind) << c.query;
  }
}

TEST(CallbackListener, TimesOutWithoutAConnection) {
  auto running = start(300ms);
  auto result = running.result.get();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), OAuthError::timed_out);
  Client late(running.port);
  EXPECT_FALSE(late.connected());
}

// A peer that sends one byte every 1.5 seconds never lets a read wait its 2 seconds out; the wait
// must still end at its own deadline.
TEST(CallbackListener, TrickleOfBytesDoesNotHoldTheWaitPastItsDeadline) {
  auto running = start(3s);
  std::atomic<bool> stop{false};
  std::thread trickler([&] {
    Client slow(running.port);
    // About 100 bytes: finishing the head would take over two minutes.
    const std::string request = callback("code=late&state=" + kState);
    for (char byte : request) {
      if (!slow.try_send(std::string(1, byte))) return;
      for (int slice = 0; slice < 15; ++slice) {
        if (stop) return;
        std::this_thread::sleep_for(100ms);
      }
    }
  });
  // Generous for a busy machine, and far below the trickle's two minutes.
  auto status = running.result.wait_for(60s);
  stop = true;
  trickler.join();
  ASSERT_EQ(status, std::future_status::ready);
  auto result = running.result.get();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), OAuthError::timed_out);
}

// Connections are read side by side: clients that trickle their heads or say nothing, however
// many, do not keep the browser's callback from being read at once.
TEST(CallbackListener, SlowConnectionsDoNotHoldUpTheCallback) {
  auto running = start(170s);
  std::atomic<bool> stop{false};
  std::vector<std::thread> tricklers;
  for (int i = 0; i < 4; ++i) {
    tricklers.emplace_back([&] {
      Client slow(running.port);
      const std::string request = callback("code=late&state=" + kState);
      for (char byte : request) {
        if (!slow.try_send(std::string(1, byte))) return;
        for (int slice = 0; slice < 15 && !stop; ++slice) std::this_thread::sleep_for(100ms);
        if (stop) return;
      }
    });
  }
  std::vector<std::unique_ptr<Client>> silent;
  for (int i = 0; i < 40; ++i) silent.push_back(std::make_unique<Client>(running.port));
  std::this_thread::sleep_for(300ms);  // the slow ones are in before the browser comes

  Client browser(running.port);
  browser.send(callback("code=the-real-one&state=" + kState));
  // Far below both the trickle's minutes and the wait's own deadline.
  auto status = running.result.wait_for(60s);
  stop = true;
  for (auto& trickler : tricklers) trickler.join();
  ASSERT_EQ(status, std::future_status::ready);
  EXPECT_EQ(browser.read_all(), callback_page());
  auto result = running.result.get();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, "the-real-one");
}

// At the cap, connections done with as they are accepted (a connect-and-close, a request answered
// at once) push nobody out: the browser's connection, accepted before its callback arrived, is
// read behind a small local flood of silent connections.
TEST(CallbackListener, ConnectionsDoneWithAtOncePushNobodyOut) {
  auto listener = open_loopback_listener();
  ASSERT_TRUE(listener.ok());
  const std::uint16_t port = listener->port;
  // In the listening socket's queue before the wait begins: accepted in one batch, the browser's
  // first, before it has sent anything.
  Client browser(port);
  std::vector<std::unique_ptr<Client>> silent;
  for (int i = 0; i < 31; ++i) silent.push_back(std::make_unique<Client>(port));
  { Client connect_and_close(port); }
  auto result = std::async(std::launch::async, [socket = std::move(listener->socket)]() mutable {
    return wait_for_callback(std::move(socket), kState, 60s);
  });
  // Answered once those before it in the queue have been accepted.
  Client at_once(port);
  at_once.send("GET /favicon.ico HTTP/1.1\r\n\r\n");
  EXPECT_EQ(at_once.read_all(), callback_page());

  browser.send(callback("code=from-the-browser&state=" + kState));
  EXPECT_EQ(browser.read_all(), callback_page());
  auto code = result.get();
  ASSERT_TRUE(code.ok()) << static_cast<int>(code.error());
  EXPECT_EQ(*code, "from-the-browser");
}

// Side by side, the first complete callback decides, as it did one at a time: a wrong state
// ends the wait even while the right callback is still arriving.
TEST(CallbackListener, TheFirstCompleteCallbackDecides) {
  auto running = start();
  Client arriving(running.port);
  const std::string right = callback("code=right&state=" + kState);
  arriving.send(right.substr(0, 20));
  Client wrong(running.port);
  wrong.send(callback("code=x&state=" + kState + "z"));
  EXPECT_EQ(wrong.read_all(), callback_page());
  auto result = running.result.get();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), OAuthError::state_mismatch);
}

TEST(CallbackListener, EachListenerGetsItsOwnPort) {
  auto a = open_loopback_listener();
  auto b = open_loopback_listener();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a->port, b->port);
  EXPECT_NE(a->port, 0);
}

}  // namespace
}  // namespace quorvane

#include "platform/desktop/bridge/reply_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/standard_error_capture.h"

namespace quorvane::desktop {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kOrigin = "quorvane://localhost";
// Generous: the suite runs beside other builds on a shared machine.
constexpr auto kPatience = 60s;
constexpr std::size_t kLarge = 32 * 1024 * 1024;

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));
  return bytes;
}

std::string path_of(const std::string& address) {
  const std::string prefix = "http://127.0.0.1:";
  EXPECT_EQ(address.rfind(prefix, 0), 0u) << address;
  return address.substr(address.find('/', prefix.size()));
}

std::string get(const std::string& path, const std::string& extra_headers = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers + "\r\n";
}

std::string from_page(const std::string& path) {
  return get(path, std::string("Origin: ") + kOrigin + "\r\n");
}

// Waits, within kPatience, until `done` holds.
bool eventually(const std::function<bool()>& done) {
  const auto end = Clock::now() + kPatience;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Descriptors open in this process: the server's connections are among them.
std::size_t open_descriptors() {
  std::size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

class Client {
 public:
  // `receive_buffer` > 0 makes the socket's receive buffer small, for a client that stops
  // reading.
  explicit Client(int port, int receive_buffer = 0) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    if (receive_buffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
  }
  ~Client() { close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }

  // Sends what the socket takes now; negative with errno set when it takes nothing.
  ssize_t send_now(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  bool send_text(const std::string& text) {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  // Everything until the server closes (end of stream or reset); false when it stays open.
  bool read_to_end(std::string& into) {
    const auto end = Clock::now() + kPatience;
    char buffer[65536];
    while (Clock::now() < end) {
      pollfd one{fd_, POLLIN, 0};
      if (poll(&one, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
      into.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
  }

  // True when the server has closed the connection without any answer.
  bool closed_without_answer() {
    std::string got;
    return read_to_end(got) && got.empty();
  }

  // Reads until `into` holds at least `size` bytes; false when they did not come in time.
  bool read_at_least(std::string& into, std::size_t size) {
    const auto end = Clock::now() + kPatience;
    char buffer[65536];
    while (into.size() < size && Clock::now() < end) {
      pollfd one{fd_, POLLIN, 0};
      if (poll(&one, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      into.append(buffer, static_cast<std::size_t>(n));
    }
    return into.size() >= size;
  }

  // True when the server has closed the connection by now, without any answer.
  bool closed_by_now() {
    char byte;
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Closes with a reset, as a page does that is reloaded in the middle of an answer.
  void reset() {
    const linger abort{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close();
  }

 private:
  int fd_;
  bool connected_ = false;
};

struct Reply {
  bool closed = false;
  int status = 0;
  std::string head;
  std::string body;
  bool has(const std::string& line) const {
    return head.find("\r\n" + line + "\r\n") != std::string::npos;
  }
};

Reply parse(const std::string& all, bool closed) {
  Reply reply;
  reply.closed = closed;
  const auto end = all.find("\r\n\r\n");
  if (end == std::string::npos || all.size() < 12) return reply;
  reply.head = all.substr(0, end + 2);
  reply.body = all.substr(end + 4);
  reply.status = std::stoi(reply.head.substr(9, 3));
  return reply;
}

// One request on a fresh connection, read until the server closes it.
Reply fetch_once(int port, const std::string& request) {
  Client client(port);
  EXPECT_TRUE(client.connected());
  client.send_text(request);
  std::string all;
  const bool closed = client.read_to_end(all);
  return parse(all, closed);
}

TEST(ReplyServer, AnOfferIsServedOnceAndOnlyToThePage) {
  auto server = ReplyServer::start(kOrigin);
  ASSERT_TRUE(server.ok()) << server.error();
  const int port = (*server)->port();
  const std::string bytes = pattern(3 * 1024 * 1024 + 5);
  const std::string path = path_of((*server)->offer(bytes));
  const std::string huge = "Content-Length: 734003200\r\n";
  const std::string origin = std::string("Origin: ") + kOrigin + "\r\n";

  // None of these uses up the offer, and none is answered with its bytes.
  struct Refused {
    const char* what;
    std::string request;
    int status;
  } refused[] = {
      {"no origin", get(path), 403},
      {"another origin", get(path, "Origin: http://127.0.0.1:8080\r\n"), 403},
      {"a longer origin", get(path, "Origin: quorvane://localhost.example\r\n"), 403},
      {"the null origin", get(path, "Origin: null\r\n"), 403},
      {"two origins", get(path, origin + "Origin: http://127.0.0.1\r\n"), 403},
      {"a POST", "POST " + path + " HTTP/1.1\r\n" + origin + "Content-Length: 0\r\n\r\n", 405},
      {"a HEAD", "HEAD " + path + " HTTP/1.1\r\n" + origin + "\r\n", 405},
      {"a POST announcing 700 MiB", "POST " + path + " HTTP/1.1\r\n" + origin + huge + "\r\n", 413},
      {"a GET announcing 700 MiB", get(path, origin + huge), 413},
      {"a chunked GET", get(path, origin + "Transfer-Encoding: chunked\r\n"), 413},
      {"another token", from_page("/reply/" + std::string(64, '0')), 404},
      {"the token elsewhere", from_page("/other" + path), 404},
      {"the token with a query", from_page(path + "?x=1"), 404},
      {"a broken request line", "GET " + path + "\r\n" + origin + "\r\n", 400},
      {"a folded header", get(path, origin + " folded\r\n"), 400},
      {"an endless head", get(path, origin + "X-Filler: " + std::string(16 * 1024, 'a') + "\r\n"),
       431},
  };
  for (const auto& refusal : refused) {
    const Reply reply = fetch_once(port, refusal.request);
    EXPECT_TRUE(reply.closed) << refusal.what;
    EXPECT_EQ(reply.status, refusal.status) << refusal.what << "\n" << reply.head;
    EXPECT_TRUE(reply.body.empty()) << refusal.what;
    EXPECT_TRUE(reply.has("Connection: close")) << refusal.what;
    EXPECT_TRUE(reply.has("Cache-Control: no-store")) << refusal.what;
    EXPECT_EQ(reply.head.find("Access-Control-Allow-Origin"), std::string::npos) << refusal.what;
    EXPECT_EQ((*server)->waiting(), 1u) << refusal.what;
  }

  const Reply served = fetch_once(port, from_page(path));
  EXPECT_TRUE(served.closed);
  ASSERT_EQ(served.status, 200) << served.head;
  EXPECT_TRUE(served.body == bytes);
  EXPECT_TRUE(served.has("Content-Length: " + std::to_string(bytes.size())));
  EXPECT_TRUE(served.has("Content-Type: application/octet-stream"));
  EXPECT_TRUE(served.has("X-Content-Type-Options: nosniff"));
  EXPECT_TRUE(served.has("Cache-Control: no-store"));
  EXPECT_TRUE(served.has(std::string("Access-Control-Allow-Origin: ") + kOrigin));
  EXPECT_TRUE(served.has("Connection: close"));
  EXPECT_EQ((*server)->waiting(), 0u);

  EXPECT_EQ(fetch_once(port, from_page(path)).status, 404) << "served twice";
}

// Bytes still arriving are sent as they come: the page has the first of them before the rest
// exist, and a failure cuts the answer short of the length it announced.
TEST(ReplyServer, ArrivingBytesAreSentAsTheyCome) {
  auto server = ReplyServer::start(kOrigin);
  ASSERT_TRUE(server.ok()) << server.error();
  const int port = (*server)->port();
  const std::string whole = pattern(4 * 1024 * 1024);
  const std::size_t half = whole.size() / 2;

  auto arriving = std::make_shared<AnswerBytes>(whole.size());
  Client page(port);
  ASSERT_TRUE(page.send_text(from_page(path_of((*server)->offer(arriving)))));
  arriving->append(std::string_view(whole).substr(0, half));
  std::string received;
  ASSERT_TRUE(page.read_at_least(received, half)) << received.size();
  arriving->append(std::string_view(whole).substr(half));
  ASSERT_TRUE(page.read_to_end(received));
  const Reply served = parse(received, true);
  EXPECT_EQ(served.status, 200);
  EXPECT_TRUE(served.has("Content-Length: " + std::to_string(whole.size())));
  EXPECT_TRUE(served.body == whole);

  auto failing = std::make_shared<AnswerBytes>(whole.size());
  Client cut(port);
  ASSERT_TRUE(cut.send_text(from_page(path_of((*server)->offer(failing)))));
  failing->append(std::string_view(whole).substr(0, half));
  std::string partial;
  ASSERT_TRUE(cut.read_at_least(partial, half));
  failing->fail();
  ASSERT_TRUE(cut.read_to_end(partial));
  const Reply short_of_it = parse(partial, true);
  EXPECT_EQ(short_of_it.status, 200);
  EXPECT_TRUE(short_of_it.has("Content-Length: " + std::to_string(whole.size())));
  EXPECT_EQ(short_of_it.body.size(), half);
  EXPECT_EQ((*server)->waiting(), 0u);
}

// A page fetching an answer of which only the first half has arrived, all of which it has read:
// the server's connection waits for the rest.
struct HalfArrived {
  std::string whole = pattern(1024 * 1024);
  std::size_t half = whole.size() / 2;
  std::shared_ptr<AnswerBytes> bytes = std::make_shared<AnswerBytes>(whole.size());
  std::unique_ptr<Client> page;
  std::string received;

  explicit HalfArrived(ReplyServer& server) : page(std::make_unique<Client>(server.port())) {
    EXPECT_TRUE(page->send_text(from_page(path_of(server.offer(bytes)))));
    bytes->append(std::string_view(whole).substr(0, half));
    EXPECT_TRUE(page->read_at_least(received, half));
    EXPECT_TRUE(page->read_at_least(received, received.find("\r\n\r\n") + 4 + half));
  }
};

// While an answer waits for bytes still to come, other fetches are served. A page that goes away
// meanwhile, reloaded (a reset) or its screen left (closed normally, having read all it was
// sent), is let go of at once, instead of holding its connection and its place until the rest
// arrives or the stall limit runs out.
TEST(ReplyServer, AWaitingAnswerIsLetGoWhenThePageGoesAway) {
  const struct {
    const char* name;
    void (*leave)(Client& page);
  } cases[] = {
      {"reset", [](Client& page) { page.reset(); }},
      {"closed", [](Client& page) { page.close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyServerLimits limits;
    limits.arrival_stall = 10min;  // only the page going away can end it here
    auto server = ReplyServer::start(kOrigin, limits);
    ASSERT_TRUE(server.ok()) << server.error();
    const std::size_t descriptors = open_descriptors();
    HalfArrived answer(**server);
    const Reply meanwhile =
        fetch_once((*server)->port(), from_page(path_of((*server)->offer("meanwhile"))));
    EXPECT_EQ(meanwhile.body, "meanwhile");
    EXPECT_FALSE(answer.page->closed_by_now());

    c.leave(*answer.page);
    EXPECT_TRUE(eventually([&] { return open_descriptors() == descriptors; }))
        << open_descriptors() - descriptors;

    // The rest arriving later finds nobody to send it to, and the server goes on serving.
    answer.bytes->append(std::string_view(answer.whole).substr(answer.half));
    const Reply other = fetch_once((*server)->port(), from_page(path_of((*server)->offer("next"))));
    EXPECT_EQ(other.body, "next");
  }
}

// The stall limit counts from the answer's own last bytes: connections that keep coming and
// going beside it do not hold it open. (How many come before it fires depends on the machine's
// speed, so it is only told; that others are served during a wait is shown above.)
TEST(ReplyServer, AnArrivalStallEndsTheAnswerWhileOtherConnectionsComeAndGo) {
  ReplyServerLimits limits;
  limits.arrival_stall = 1s;
  auto server = ReplyServer::start(kOrigin, limits);
  ASSERT_TRUE(server.ok()) << server.error();
  HalfArrived stalled(**server);

  int served_meanwhile = 0;
  EXPECT_TRUE(eventually([&] {
    if (stalled.page->closed_by_now()) return true;
    const Reply other =
        fetch_once((*server)->port(), from_page(path_of((*server)->offer("other"))));
    if (other.body == "other") ++served_meanwhile;
    return false;
  })) << "still open after "
      << served_meanwhile << " other fetches";
  ASSERT_TRUE(stalled.page->read_to_end(stalled.received));
  EXPECT_EQ(parse(stalled.received, true).body.size(), stalled.half);
}

TEST(ReplyServer, AnOfferNobodyFetchesIsDropped) {
  auto server = ReplyServer::start(kOrigin, {}, 200ms);
  ASSERT_TRUE(server.ok()) << server.error();
  const std::string path = path_of((*server)->offer(pattern(1024)));
  ASSERT_TRUE(eventually([&] { return (*server)->waiting() == 0; }));
  EXPECT_EQ(fetch_once((*server)->port(), from_page(path)).status, 404);
}

TEST(ReplyServer, ABodyIsNeverRead) {
  auto server = ReplyServer::start(kOrigin);
  ASSERT_TRUE(server.ok()) << server.error();
  const std::string path = path_of((*server)->offer(pattern(1024)));
  Client client((*server)->port());
  ASSERT_TRUE(client.send_text(
      get(path, std::string("Origin: ") + kOrigin + "\r\nContent-Length: 734003200\r\n")));
  // The client goes on sending the body it announced; the server stops taking it long before
  // its end, however many bytes the sockets' buffers hold.
  const std::string chunk(1024 * 1024, 'b');
  std::size_t sent = 0;
  const auto end = Clock::now() + kPatience;
  bool refused = false;
  while (!refused && Clock::now() < end && sent < 700u * 1024 * 1024) {
    const ssize_t n = client.send_now(chunk);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      std::this_thread::sleep_for(10ms);
    } else {
      refused = true;  // reset or shut: the server has closed the connection
    }
  }
  EXPECT_TRUE(refused) << sent << " body bytes taken";
  EXPECT_LT(sent, 128u * 1024 * 1024);
  EXPECT_EQ((*server)->waiting(), 1u);
}

// A silent client and one that trickles its head are closed without an answer once the head
// time is up.
TEST(ReplyServer, AHeadIsWaitedForOnlyUntilItsTimeIsUp) {
  ReplyServerLimits limits;
  limits.head_time = 2s;  // far too short for the trickle below to fill the head
  auto server = ReplyServer::start(kOrigin, limits);
  ASSERT_TRUE(server.ok()) << server.error();
  const int port = (*server)->port();
  const std::size_t descriptors = open_descriptors();

  Client silent(port);
  Client trickling(port);
  // A byte every 20 ms would take minutes to fill the head limit: only the time-out ends it.
  const std::string line = "GET /reply/" + std::string(limits.max_head_bytes, 'a');
  std::size_t trickled = 0;
  while (trickled < line.size() && trickling.send_now(line.substr(trickled, 1)) == 1) {
    ++trickled;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_LT(trickled, limits.max_head_bytes / 2) << "a trickling head kept its connection";
  EXPECT_TRUE(silent.closed_without_answer());
  EXPECT_TRUE(eventually([&] { return open_descriptors() == descriptors + 2; }))
      << open_descriptors() - descriptors;
}

// A client that keeps its connection open once it has its answer is let go of when the linger
// time is up.
TEST(ReplyServer, AnAnsweredConnectionIsClosedThoughTheClientKeepsItOpen) {
  ReplyServerLimits limits;
  limits.head_time = 10min;  // its request cannot come too late, however busy the machine
  limits.linger = 1s;
  auto server = ReplyServer::start(kOrigin, limits);
  ASSERT_TRUE(server.ok()) << server.error();
  const std::size_t descriptors = open_descriptors();

  Client answered_but_open((*server)->port());
  ASSERT_TRUE(answered_but_open.send_text(get("/reply/none")));  // refused at once: no origin
  std::string refusal;
  EXPECT_TRUE(answered_but_open.read_to_end(refusal));
  EXPECT_EQ(parse(refusal, true).status, 403);
  EXPECT_TRUE(eventually([&] { return open_descriptors() == descriptors + 1; }))
      << open_descriptors() - descriptors;
}

TEST(ReplyServer, BeyondTheCapTheOldestUnansweredConnectionMakesWay) {
  ReplyServerLimits limits;
  limits.max_connections = 4;
  limits.head_time = 10min;  // only the cap closes anything here
  limits.write_stall = 10min;
  auto server = ReplyServer::start(kOrigin, limits);
  ASSERT_TRUE(server.ok()) << server.error();
  const int port = (*server)->port();
  const std::size_t descriptors = open_descriptors();

  // A local process opening many silent connections: the server keeps the cap's worth and
  // closes the others without a word, and the page is still served.
  constexpr std::size_t kFlood = 200;
  std::vector<std::unique_ptr<Client>> flood;
  for (std::size_t i = 0; i < kFlood; ++i) flood.push_back(std::make_unique<Client>(port));
  std::size_t closed = 0;
  EXPECT_TRUE(eventually([&] {
    closed = 0;
    for (const auto& client : flood) closed += client->closed_by_now() ? 1 : 0;
    return closed == kFlood - limits.max_connections;
  })) << closed;
  EXPECT_EQ(open_descriptors(), descriptors + kFlood + limits.max_connections);
  const std::string served = path_of((*server)->offer("served"));
  EXPECT_EQ(fetch_once(port, from_page(served)).body, "served");

  // With every place taken by answers in progress, a newcomer is closed and its offer waits
  // until an earlier connection ends.
  flood.clear();
  std::vector<std::unique_ptr<Client>> stalled;
  for (std::size_t i = 0; i < limits.max_connections; ++i) {
    stalled.push_back(std::make_unique<Client>(port, 4096));
    ASSERT_TRUE(stalled.back()->send_text(from_page(path_of((*server)->offer(pattern(kLarge))))));
  }
  ASSERT_TRUE(eventually([&] { return (*server)->waiting() == 0; }));
  const std::string waiting = path_of((*server)->offer("waiting"));
  Client newcomer(port);
  newcomer.send_text(from_page(waiting));
  EXPECT_TRUE(newcomer.closed_without_answer());
  EXPECT_EQ((*server)->waiting(), 1u);
  stalled.front()->close();
  Reply late;
  EXPECT_TRUE(eventually([&] {
    late = fetch_once(port, from_page(waiting));
    return late.status != 0;
  }));
  EXPECT_EQ(late.body, "waiting");
}

// A local process that does nothing but open connections, from several threads at once, does not
// push the page's fetches out before their requests are read.
TEST(ReplyServer, ThePageIsServedThroughAFloodOfConnections) {
  auto server = ReplyServer::start(kOrigin);
  ASSERT_TRUE(server.ok()) << server.error();
  const int port = (*server)->port();
  std::atomic<bool> stop{false};
  std::vector<std::thread> flood;
  for (int thread = 0; thread < 4; ++thread) {
    flood.emplace_back([&] {
      // Each keeps its newest connections open, as many as the server's cap and more.
      std::vector<std::unique_ptr<Client>> open(40);
      for (std::size_t i = 0; !stop; ++i) open[i % open.size()] = std::make_unique<Client>(port);
    });
  }
  const std::string bytes = pattern(64 * 1024);
  int served = 0;
  constexpr int kFetches = 200;
  for (int i = 0; i < kFetches; ++i) {
    const std::string request = from_page(path_of((*server)->offer(bytes)));
    Client page(port);
    // A page is not always quick to send once connected: a busy machine may hold it a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 8));
    page.send_text(request);
    std::string all;
    const Reply reply = parse(all, page.read_to_end(all));
    if (reply.status == 200 && reply.body == bytes) ++served;
  }
  stop = true;
  for (auto& thread : flood) thread.join();
  EXPECT_EQ(served, kFetches);
}

TEST(ReplyServer, AClientThatStopsReadingHoldsUpNobody) {
  ReplyServerLimits limits;
  limits.write_stall = 1s;
  auto server = ReplyServer::start(kOrigin, limits);
  ASSERT_TRUE(server.ok()) << server.error();
  const int port = (*server)->port();
  const std::size_t descriptors = open_descriptors();

  // The answer is made before connecting: making 32 MiB can take longer than a head may.
  const std::string large = path_of((*server)->offer(pattern(kLarge)));
  Client stopped(port, 4096);
  ASSERT_TRUE(stopped.send_text(from_page(large)));
  ASSERT_TRUE(eventually([&] { return (*server)->waiting() == 0; }));
  const std::string small = pattern(16 * 1024);
  const Reply other = fetch_once(port, from_page(path_of((*server)->offer(small))));
  EXPECT_EQ(other.status, 200);
  EXPECT_TRUE(other.body == small);

  // The stalled answer is ended: the server lets go of its connection, and what reaches the
  // client is cut short.
  EXPECT_TRUE(eventually([&] { return open_descriptors() == descriptors + 1; }))
      << open_descriptors() - descriptors;
  std::string got;
  EXPECT_TRUE(stopped.read_to_end(got));
  EXPECT_LT(got.size(), kLarge);
}

// poll() failing (here: more descriptors watched than the process may have open) does not end
// the server: it says so once, and serves again as soon as poll() works.
TEST(ReplyServerDeathTest, APollFailureIsReportedAndOutlived) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int outcome = 1;
        {
          testing::StandardErrorCapture captured;
          auto server = ReplyServer::start(kOrigin);
          if (!server.ok()) std::_Exit(2);
          rlimit original{};
          ::getrlimit(RLIMIT_NOFILE, &original);
          rlimit lowered = original;
          lowered.rlim_cur = 1;
          ::setrlimit(RLIMIT_NOFILE, &lowered);
          // The offer wakes the loop, whose next poll() now fails.
          const std::string path = path_of((*server)->offer("after the failure"));
          const bool told = eventually([&] {
            return captured.text().find("reply server: waiting failed") != std::string::npos;
          });
          ::setrlimit(RLIMIT_NOFILE, &original);
          const Reply reply = fetch_once((*server)->port(), from_page(path));
          outcome = told && reply.status == 200 && reply.body == "after the failure" ? 0 : 1;
        }
        std::_Exit(outcome);
      },
      ::testing::ExitedWithCode(0), "Quorvane reply server: waiting failed");
}

TEST(ReplyServer, StopsWithConnectionsOpen) {
  const std::size_t descriptors = open_descriptors();
  auto server = ReplyServer::start(kOrigin);
  ASSERT_TRUE(server.ok()) << server.error();
  const std::string large = path_of((*server)->offer(pattern(kLarge)));
  Client silent((*server)->port());
  Client stopped((*server)->port(), 4096);
  ASSERT_TRUE(stopped.send_text(from_page(large)));
  // Listening socket, wake-up descriptor, two connections each side.
  ASSERT_TRUE(eventually([&] { return open_descriptors() == descriptors + 6; }));
  server->reset();
  EXPECT_EQ(open_descriptors(), descriptors + 2);
  EXPECT_TRUE(silent.closed_without_answer());
}

}  // namespace
}  // namespace quorvane::desktop

#include "platform/base/loopback_server_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/loopback_listener.h"
#include "tests/support/eventually.h"
#include "tests/support/standard_error_capture.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

// Only the loop's own rules close a connection in these tests, never its time.
constexpr auto kForever = std::chrono::minutes(10);

// A protocol that keeps a journal of its connections (numbered as accepted) and of its turns.
class Journal : public LoopbackProtocol {
 public:
  void turn(LoopClock::time_point) override { ++turns; }

  int opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  // The loop has let go of connection `id`.
  bool ended(int id) const {
    std::lock_guard lock(mutex_);
    return ended_.count(id) != 0;
  }

  std::atomic<int> turns{0};

 protected:
  class Entry : public LoopbackConnection {
   public:
    Entry(UniqueFd socket, LoopClock::time_point now, Journal& journal)
        : LoopbackConnection(std::move(socket), now), journal_(journal), id_(journal.open()) {
      expect(ConnectionWaits::to_read, kForever);
    }
    ~Entry() override { journal_.end(id_); }

   private:
    Journal& journal_;
    const int id_;
  };

 private:
  int open() {
    std::lock_guard lock(mutex_);
    return opened_++;
  }
  void end(int id) {
    std::lock_guard lock(mutex_);
    ended_.insert(id);
  }

  mutable std::mutex mutex_;
  int opened_ = 0;
  std::set<int> ended_;
};

// Each connection waits for the same thing for ever, and reads nothing: to write, it first fills
// its socket's buffers.
class Waiting : public Journal {
 public:
  explicit Waiting(ConnectionWaits waits) : waits_(waits) {}

  std::unique_ptr<LoopbackConnection> connection(UniqueFd socket,
                                                 LoopClock::time_point now) override {
    return std::make_unique<Connection>(std::move(socket), now, *this, waits_);
  }

 private:
  class Connection : public Entry {
   public:
    Connection(UniqueFd socket, LoopClock::time_point now, Journal& journal, ConnectionWaits waits)
        : Entry(std::move(socket), now, journal), waits_(waits) {}
    Arrived take_arrived(LoopClock::time_point) override {
      if (waits_ == ConnectionWaits::to_write) {
        const std::string chunk(64 * 1024, 'x');
        while (::send(socket(), chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
        }
      }
      expect(waits_, kForever);
      return Arrived::partial;
    }
    bool advance(LoopClock::time_point) override { return true; }

   private:
    const ConnectionWaits waits_;
  };

  const ConnectionWaits waits_;
};

// Each connection's request is one line, answered with "answered\n" once it has come (or once
// the peer has closed: the end of the stream makes a request as whole as it will get), and may be
// silent for `patience`. After hold_next_newcomer(), the loop's thread stops once it has read
// what the next newcomer sent as it was accepted, until go_on(): the loop comes back to that
// connection late, as on a busy machine that did not run the loop's thread meanwhile.
class Answering : public Journal {
 public:
  explicit Answering(std::chrono::milliseconds patience = kForever) : patience_(patience) {}

  std::unique_ptr<LoopbackConnection> connection(UniqueFd socket,
                                                 LoopClock::time_point now) override {
    return std::make_unique<Connection>(std::move(socket), now, *this);
  }

  void hold_next_newcomer() {
    std::lock_guard lock(hold_mutex_);
    hold_ = Hold::asked;
  }
  // Whether the loop's thread has stopped as asked.
  bool holding() {
    std::lock_guard lock(hold_mutex_);
    return hold_ == Hold::holding;
  }
  void go_on() {
    std::lock_guard lock(hold_mutex_);
    hold_ = Hold::none;
    hold_changed_.notify_all();
  }

 private:
  enum class Hold { none, asked, holding };

  void stop_here_if_asked() {
    std::unique_lock lock(hold_mutex_);
    if (hold_ != Hold::asked) return;
    hold_ = Hold::holding;
    hold_changed_.wait(lock, [this] { return hold_ == Hold::none; });
  }

  class Connection : public Entry {
   public:
    Connection(UniqueFd socket, LoopClock::time_point now, Answering& protocol)
        : Entry(std::move(socket), now, protocol), protocol_(protocol) {
      expect(ConnectionWaits::to_read, protocol.patience_);
    }
    Arrived take_arrived(LoopClock::time_point) override {
      const bool whole = read();
      protocol_.stop_here_if_asked();
      return whole ? Arrived::whole : Arrived::partial;
    }
    bool advance(LoopClock::time_point) override {
      if (!read()) return true;
      (void)!::send(socket(), "answered\n", 9, MSG_NOSIGNAL);
      return false;
    }

   private:
    // True once the line or the end of the stream is in.
    bool read() {
      char buffer[256];
      while (!whole_) {
        const ssize_t n = ::recv(socket(), buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        whole_ = n <= 0 || std::memchr(buffer, '\n', static_cast<std::size_t>(n)) != nullptr;
      }
      return true;
    }
    Answering& protocol_;
    bool whole_ = false;
  };

  const std::chrono::milliseconds patience_;
  std::mutex hold_mutex_;
  std::condition_variable hold_changed_;
  Hold hold_ = Hold::none;
};

class Client {
 public:
  // Made without connecting, so that it can connect where no descriptor can be had.
  explicit Client(int receive_buffer = 0) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (receive_buffer > 0) {
      ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    timeval limit{30, 0};  // a guard against a hanging test, not a measurement
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  Client(std::uint16_t port, int receive_buffer = 0) : Client(receive_buffer) { connect(port); }

  void connect(std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_.get(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  }
  void send(std::string_view bytes) {
    EXPECT_EQ(::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Everything until the server closes the connection.
  std::string read_to_end() {
    std::string out;
    char buffer[256];
    for (;;) {
      const ssize_t n = ::recv(fd_.get(), buffer, sizeof buffer, 0);
      if (n <= 0) return out;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Sends the end of the stream, as a page closing its connection normally does.
  void finish() { ::shutdown(fd_.get(), SHUT_WR); }
  void close() { fd_.reset(); }

 private:
  UniqueFd fd_;
};

LoopbackServerRules named(std::string name) {
  LoopbackServerRules rules;
  rules.outlives_failures_as = std::move(name);
  return rules;
}

// A loop on a fresh listening socket, run on a thread of its own once started.
class Served {
 public:
  explicit Served(LoopbackServerRules rules = {}) {
    auto listener = open_loopback_listener();
    if (!listener.ok()) {
      ADD_FAILURE() << listener.error();
      return;
    }
    port = listener->port;
    listening = listener->socket.get();
    auto made = LoopbackServerLoop::create(std::move(listener->socket), std::move(rules));
    if (!made.ok()) {
      ADD_FAILURE() << made.error();
      return;
    }
    loop = std::move(*made);
  }
  ~Served() {
    if (running.valid()) (void)stop();
  }

  void start(LoopbackProtocol& protocol) {
    running = std::async(std::launch::async, [this, &protocol] { return loop->run(protocol); });
  }
  // Whether run() has returned, within a bound that only a hang exceeds.
  bool ended() { return running.wait_for(30s) == std::future_status::ready; }
  Status stop() {
    loop->stop();
    return running.get();
  }

  std::uint16_t port = 0;
  int listening = -1;  // the loop's listening socket
  std::unique_ptr<LoopbackServerLoop> loop;
  std::future<Status> running;
};

// Stopped from another thread, run() returns and lets go of the connections it held; a waker
// kept past the loop's end does nothing.
TEST(LoopbackServerLoop, StopFromOutsideEndsTheRunAndClosesItsConnections) {
  Waiting protocol(ConnectionWaits::to_read);
  Served served;
  served.start(protocol);
  Client client(served.port);
  ASSERT_TRUE(eventually([&] { return protocol.opened() == 1; }));
  const std::function<void()> waker = served.loop->waker();
  EXPECT_TRUE(served.stop().ok());
  EXPECT_TRUE(protocol.ended(0));
  EXPECT_EQ(client.read_to_end(), "") << "the held connection is closed";
  served.loop.reset();
  waker();
}

// A peer that ends its side of the connection (as a page does that goes away after reading all
// it was sent) is let go of at once, whatever its connection waits for: not only its bytes
// but a place under the cap are freed.
TEST(LoopbackServerLoop, APeerThatHangsUpIsLetGoWhateverItsConnectionWaitsFor) {
  const struct {
    const char* name;
    ConnectionWaits waits;
  } cases[] = {
      {"to read", ConnectionWaits::to_read},
      {"to write, with its buffers full", ConnectionWaits::to_write},
      {"elsewhere", ConnectionWaits::elsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Waiting protocol(c.waits);
    Served served;
    served.start(protocol);
    Client client(served.port, 4096);
    ASSERT_TRUE(eventually([&] { return protocol.opened() == 1; }));
    client.finish();
    EXPECT_TRUE(eventually([&] { return protocol.ended(0); }));
  }
}

// At the cap, a newcomer whose request is done with as it is accepted closes nobody: a
// connection accepted just before it in the same batch, whose request has not come yet (as a
// browser's may not have), stays and is served when its request comes.
TEST(LoopbackServerLoop, ANewcomerDoneWithAtOnceTakesNoPlace) {
  const struct {
    const char* name;
    std::string request;
  } cases[] = {
      {"a connect-and-close", ""},
      {"a request answered at once", "request\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answering protocol;
    LoopbackServerRules rules;
    rules.max_connections = 4;
    Served served(rules);
    // All in the listening socket's queue before the loop starts: accepted in one batch.
    Client early(served.port);
    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < 3; ++i) silent.push_back(std::make_unique<Client>(served.port));
    Client newcomer(served.port);
    if (c.request.empty()) {
      newcomer.close();
    } else {
      newcomer.send(c.request);
    }
    served.start(protocol);

    ASSERT_TRUE(eventually([&] { return protocol.ended(4); }));
    if (!c.request.empty()) {
      EXPECT_EQ(newcomer.read_to_end(), "answered\n");
    }
    EXPECT_FALSE(protocol.ended(0)) << "pushed out for a newcomer that did not stay";
    early.send("request\n");
    EXPECT_EQ(early.read_to_end(), "answered\n");
  }
}

// A connection is closed for silence only when nothing it sent is waiting to be read: a request
// that came within its patience is served though the loop comes back to it only after the
// patience has run out (its thread not run meanwhile on a busy machine). Closing it with the
// request unread would reset it, and the peer would see "connection reset by peer".
TEST(LoopbackServerLoop, ARequestThatCameInTimeIsServedWhenTheLoopIsLate) {
  constexpr auto kPatience = 100ms;
  Answering protocol(kPatience);
  Served served;
  served.start(protocol);
  protocol.hold_next_newcomer();
  Client client(served.port);
  ASSERT_TRUE(eventually([&] { return protocol.holding(); }));
  client.send("request\n");
  // However late this thread runs, the patience has run out by the time the loop goes on.
  std::this_thread::sleep_for(2 * kPatience);
  protocol.go_on();
  EXPECT_EQ(client.read_to_end(), "answered\n");

  SCOPED_TRACE("a peer silent for its whole patience is still let go");
  Client silent(served.port);
  ASSERT_TRUE(eventually([&] { return protocol.opened() == 2; }));
  EXPECT_TRUE(eventually([&] { return protocol.ended(1); }));
  EXPECT_EQ(silent.read_to_end(), "");
}

// A listening socket that fails with no connection waiting (here: shut for reading) ends the run
// of a loop without a name. A loop with a name says so once, however often it tries again, and
// serves the connections it has meanwhile.
TEST(LoopbackServerLoop, ABrokenListeningSocketIsAFailure) {
  {
    SCOPED_TRACE("without a name");
    Answering protocol;
    Served served;
    served.start(protocol);
    ASSERT_EQ(::shutdown(served.listening, SHUT_RD), 0);
    ASSERT_TRUE(served.ended()) << "the loop goes on polling the broken socket";
    const Status outcome = served.running.get();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "accepting failed: Invalid argument");
  }
  SCOPED_TRACE("with a name");
  testing::StandardErrorCapture captured;
  Answering protocol;
  Served served(named("the test's server"));
  served.start(protocol);
  Client kept(served.port);
  ASSERT_TRUE(eventually([&] { return protocol.opened() == 1; }));
  ASSERT_EQ(::shutdown(served.listening, SHUT_RD), 0);
  const int turns = protocol.turns;
  ASSERT_TRUE(eventually([&] { return protocol.turns >= turns + 10; }));
  kept.send("request\n");
  EXPECT_EQ(kept.read_to_end(), "answered\n");
  EXPECT_TRUE(served.stop().ok());
  EXPECT_EQ(captured.text(), "the test's server: accepting failed: Invalid argument\n");
}

// The lowest descriptor number free now: with the limit lowered to it, no new one can be had.
rlim_t lowest_free_descriptor() {
  const int probe = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  ::close(probe);
  return static_cast<rlim_t>(probe);
}

// Out of descriptors, a loop with a name says so once, however often accepting fails, serves the
// connections it has meanwhile, and accepts again once descriptors are free.
TEST(LoopbackServerLoopDeathTest, RunningOutOfDescriptorsIsToldOnceAndOutlived) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string wrong;
        {
          testing::StandardErrorCapture captured;
          Answering protocol;
          Served served(named("the test's server"));
          served.start(protocol);
          Client kept(served.port);
          Client late;
          if (!eventually([&] { return protocol.opened() == 1; })) std::_Exit(2);
          rlimit original{};
          ::getrlimit(RLIMIT_NOFILE, &original);
          rlimit lowered = original;
          lowered.rlim_cur = lowest_free_descriptor();
          ::setrlimit(RLIMIT_NOFILE, &lowered);
          late.connect(served.port);
          const int turns = protocol.turns;
          if (!eventually([&] { return protocol.turns >= turns + 10; })) std::_Exit(3);
          kept.send("request\n");
          if (kept.read_to_end() != "answered\n") wrong += "the open connection was not served; ";
          ::setrlimit(RLIMIT_NOFILE, &original);
          late.send("request\n");
          if (late.read_to_end() != "answered\n") wrong += "the late one was not served; ";
          if (!served.stop().ok()) wrong += "the loop failed; ";
          if (captured.text() != "the test's server: accepting failed: Too many open files\n") {
            wrong += "not told exactly once; ";
          }
        }
        std::fprintf(stderr, "%s\n", wrong.c_str());
        std::_Exit(wrong.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvane

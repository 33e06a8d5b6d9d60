#include "platform/base/loopback_server_loop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/base/loopback_listener.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// Keeps every connection open and reads nothing: only the loop's own rules close one.
class HoldingConnection : public LoopbackConnection {
 public:
  HoldingConnection(UniqueFd socket, LoopClock::time_point now)
      : LoopbackConnection(std::move(socket), now) {
    expect(ConnectionWaits::to_read, std::chrono::minutes(10));
  }
  Arrived take_arrived(LoopClock::time_point) override { return Arrived::partial; }
  bool advance(LoopClock::time_point) override { return true; }
};

class Holding : public LoopbackProtocol {
 public:
  std::unique_ptr<LoopbackConnection> connection(UniqueFd socket,
                                                 LoopClock::time_point now) override {
    accepted.set_value();
    return std::make_unique<HoldingConnection>(std::move(socket), now);
  }
  std::promise<void> accepted;
};

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  return fd;
}

// Stopped from another thread, run() returns and lets go of the connections it held; a waker
// kept past the loop's end does nothing.
TEST(LoopbackServerLoop, StopFromOutsideEndsTheRunAndClosesItsConnections) {
  auto listener = open_loopback_listener();
  ASSERT_TRUE(listener.ok()) << listener.error();
  const std::uint16_t port = listener->port;
  auto loop = LoopbackServerLoop::create(std::move(listener->socket), {});
  ASSERT_TRUE(loop.ok()) << loop.error();
  Holding protocol;
  std::future<void> accepted = protocol.accepted.get_future();
  auto running = std::async(std::launch::async, [&] { return (*loop)->run(protocol); });

  UniqueFd client(connect_to(port));
  accepted.wait();
  const std::function<void()> waker = (*loop)->waker();
  (*loop)->stop();
  EXPECT_TRUE(running.get().ok());
  char byte;
  EXPECT_EQ(::recv(client.get(), &byte, 1, 0), 0) << "the held connection is closed";
  loop->reset();
  waker();
}

}  // namespace
}  // namespace quorvane

#include "oauth/callback_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>

#include "oauth/callback_request.h"
#include "platform/base/loopback_server_loop.h"

namespace quorvane {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kBufferSize = 8192;
constexpr milliseconds kReadSilence{2000};
// A browser sends its request at once; a head still unfinished after this is nobody's callback.
constexpr milliseconds kHeadTime{10000};
// Connections read side by side; beyond this the longest-waiting one makes way.
constexpr std::size_t kMaxConnections = 32;

constexpr std::string_view kPage =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Content-Length: 111\r\n"
    "Connection: close\r\n"
    "\r\n"
    "<!doctype html><html><head><title>Quorvane</title></head><body><p>You can return to "
    "Quorvane.</p></body></html>";

class CallbackWait;

// One accepted connection whose request head is still being read.
class CallbackConnection : public LoopbackConnection {
 public:
  CallbackConnection(UniqueFd socket, LoopClock::time_point now, CallbackWait& wait)
      : LoopbackConnection(std::move(socket), now), wait_(wait) {
    expect(ConnectionWaits::to_read, kReadSilence, now + kHeadTime);
  }

  // A head the peer ended early is judged on what came, like a complete one; a peer that went
  // without sending anything asked for nothing, and takes no place.
  Arrived take_arrived(LoopClock::time_point now) override {
    if (!read_available(now)) return Arrived::partial;
    return used_ == 0 ? Arrived::gone : Arrived::whole;
  }
  bool advance(LoopClock::time_point now) override;

  std::string_view received() const { return {buffer_.data(), used_}; }
  void forget() { buffer_.fill(0); }

 private:
  // Reads what has arrived; true once the head's blank line is in, the buffer is full, the peer
  // closed or the read failed.
  bool read_available(LoopClock::time_point now) {
    while (!complete_ && used_ < buffer_.size()) {
      const ssize_t n = ::recv(socket(), buffer_.data() + used_, buffer_.size() - used_, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      if (n <= 0) break;
      const std::size_t search_from = used_ >= 3 ? used_ - 3 : 0;
      used_ += static_cast<std::size_t>(n);
      progressed(now);
      complete_ = received().find("\r\n\r\n", search_from) != std::string_view::npos;
    }
    complete_ = true;
    return true;
  }

  CallbackWait& wait_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
  bool complete_ = false;
};

// The listener's part of the loop: judges each complete head and ends the loop with the first
// callback's outcome, or with timed_out at the deadline.
class CallbackWait : public LoopbackProtocol {
 public:
  CallbackWait(LoopbackServerLoop& loop, std::string_view expected_state,
               LoopClock::time_point deadline)
      : loop_(loop), expected_state_(expected_state), deadline_(deadline) {}

  std::unique_ptr<LoopbackConnection> connection(UniqueFd socket,
                                                 LoopClock::time_point now) override {
    return std::make_unique<CallbackConnection>(std::move(socket), now, *this);
  }
  void turn(LoopClock::time_point now) override {
    if (now >= deadline_) finish(Failure{OAuthError::timed_out});
  }
  std::optional<LoopClock::time_point> next_turn() const override { return deadline_; }

  void judge(CallbackConnection& connection) {
    CallbackDecision decision = judge_callback_request(connection.received(), expected_state_);
    switch (decision.action) {
      case CallbackDecision::Action::close_silently:
        return;
      case CallbackDecision::Action::answer_page:
        (void)write_callback_page(connection.socket());
        return;
      case CallbackDecision::Action::finish:
        (void)write_callback_page(connection.socket());
        connection.forget();  // the code passed through here
        finish(std::move(*decision.outcome));
        return;
    }
  }

  std::optional<CallbackResult> take_outcome() { return std::move(outcome_); }

 private:
  void finish(CallbackResult outcome) {
    if (outcome_) return;
    outcome_ = std::move(outcome);
    loop_.stop();
  }

  LoopbackServerLoop& loop_;
  const std::string_view expected_state_;
  const LoopClock::time_point deadline_;
  std::optional<CallbackResult> outcome_;
};

bool CallbackConnection::advance(LoopClock::time_point now) {
  if (!read_available(now)) return true;
  wait_.judge(*this);
  return false;
}

}  // namespace

std::string_view callback_page() {
  return kPage;
}

Status write_callback_page(int connection) {
  std::size_t sent = 0;
  while (sent < kPage.size()) {
    ssize_t n = ::send(connection, kPage.data() + sent, kPage.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A fresh connection's send buffer takes the 210 bytes at once; this is only a guard.
      pollfd writable{connection, POLLOUT, 0};
      if (::poll(&writable, 1, static_cast<int>(kReadSilence.count())) <= 0) {
        return Failure{"the page could not be written"};
      }
      continue;
    }
    if (n <= 0) return Failure{"the page could not be written"};
    sent += static_cast<std::size_t>(n);
  }
  return {};
}

CallbackResult wait_for_callback(UniqueFd listening_socket, std::string expected_state,
                                 std::chrono::milliseconds timeout) {
  const int listener = listening_socket.get();
  const int flags = ::fcntl(listener, F_GETFL);
  if (flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0) {
    return Failure{OAuthError::listener_failed};
  }
  // A failure ends the wait: the sign-in reports it rather than waiting on a broken socket.
  auto loop = LoopbackServerLoop::create(
      std::move(listening_socket),
      {.max_connections = kMaxConnections, .only_127_0_0_1 = true, .outlives_failures_as = {}});
  if (!loop) return Failure{OAuthError::listener_failed};
  CallbackWait wait(**loop, expected_state, LoopClock::now() + timeout);
  const Status served = (*loop)->run(wait);
  std::optional<CallbackResult> outcome = wait.take_outcome();
  if (!served || !outcome) return Failure{OAuthError::listener_failed};
  return std::move(*outcome);
}

}  // namespace quorvane

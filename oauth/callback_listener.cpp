#include "oauth/callback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <list>
#include <vector>

#include "oauth/callback_request.h"

namespace quorvane {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kBufferSize = 8192;
constexpr milliseconds kReadSilence{2000};
// A browser sends its request at once; a head still unfinished after this is nobody's callback.
constexpr milliseconds kHeadTime{10000};
// Connections read side by side; beyond this the longest-waiting one makes way.
constexpr std::size_t kMaxConnections = 32;
// Connections taken per turn, so that reading the open ones is never starved by new ones.
constexpr int kAcceptsPerTurn = 64;

constexpr std::string_view kPage =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Content-Length: 111\r\n"
    "Connection: close\r\n"
    "\r\n"
    "<!doctype html><html><head><title>Quorvane</title></head><body><p>You can return to "
    "Quorvane.</p></body></html>";

bool is_only_loopback(const sockaddr_storage& peer) {
  if (peer.ss_family != AF_INET) return false;
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
  return v4.sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

// Accept errors that belong to one dying connection, not to the listening socket; Linux reports
// them from accept() and asks callers to try again.
bool is_connection_error(int error) {
  switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
      return true;
    default:
      return false;
  }
}

// One accepted connection whose request head is still being read.
struct Connection {
  UniqueFd socket;
  Clock::time_point opened;
  Clock::time_point quiet_until;  // 2 seconds after its last byte
  Clock::time_point deadline;     // its own, never past the wait's
  bool had_its_turn = false;      // read at least once after it was accepted
  std::array<char, kBufferSize> buffer{};
  std::size_t used = 0;

  std::string_view received() const { return {buffer.data(), used}; }
};

enum class Reading { more, complete };

// Reads what has arrived. Complete when the head's blank line is in, the buffer is full, the
// peer closed or the read failed; the head is then judged on what came.
Reading read_available(Connection& connection, Clock::time_point now) {
  while (connection.used < connection.buffer.size()) {
    const ssize_t n = ::recv(connection.socket.get(), connection.buffer.data() + connection.used,
                             connection.buffer.size() - connection.used, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Reading::more;
    if (n <= 0) return Reading::complete;
    const std::size_t search_from = connection.used >= 3 ? connection.used - 3 : 0;
    connection.used += static_cast<std::size_t>(n);
    connection.quiet_until = std::min(now + kReadSilence, connection.deadline);
    if (connection.received().find("\r\n\r\n", search_from) != std::string_view::npos) {
      return Reading::complete;
    }
  }
  return Reading::complete;
}

class CallbackWait {
 public:
  CallbackWait(int listener, std::string_view expected_state, Clock::time_point deadline)
      : listener_(listener), expected_state_(expected_state), deadline_(deadline) {}

  Result<std::string, OAuthError> run() {
    std::vector<pollfd> watched;
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline_) return Failure{OAuthError::timed_out};
      // Out of time: closed without an answer; the wait goes on.
      std::erase_if(connections_,
                    [now](const Connection& connection) { return now >= connection.quiet_until; });

      watched.clear();
      watched.push_back({listener_, POLLIN, 0});
      for (const Connection& connection : connections_) {
        watched.push_back({connection.socket.get(), POLLIN, 0});
      }
      const int ready = ::poll(watched.data(), watched.size(), wait_ms(now));
      if (ready < 0 && errno != EINTR) return Failure{OAuthError::listener_failed};
      if (ready <= 0) continue;

      // Open connections first, so those accepted below are not matched with stale slots.
      std::size_t slot = 1;
      for (auto it = connections_.begin(); it != connections_.end(); ++slot) {
        it->had_its_turn = true;
        if (watched[slot].revents == 0 || read_available(*it, Clock::now()) == Reading::more) {
          ++it;
          continue;
        }
        if (auto outcome = judge(*it)) return std::move(*outcome);
        it = connections_.erase(it);
      }
      if (watched[0].revents & POLLIN) {
        if (auto outcome = accept_new()) return std::move(*outcome);
      }
    }
  }

 private:
  int wait_ms(Clock::time_point now) const {
    Clock::time_point next = deadline_;
    for (const Connection& connection : connections_) next = std::min(next, connection.quiet_until);
    if (next <= now) return 0;
    // Rounded up, so the loop does not wake just before the deadline and spin.
    return static_cast<int>(std::chrono::ceil<milliseconds>(next - now).count());
  }

  // The wait's outcome when this connection's request ends it; none when the wait goes on.
  std::optional<Result<std::string, OAuthError>> judge(Connection& connection) {
    CallbackDecision decision = judge_callback_request(connection.received(), expected_state_);
    switch (decision.action) {
      case CallbackDecision::Action::close_silently:
        return std::nullopt;
      case CallbackDecision::Action::answer_page:
        (void)write_callback_page(connection.socket.get());
        return std::nullopt;
      case CallbackDecision::Action::finish:
        (void)write_callback_page(connection.socket.get());
        connection.buffer.fill(0);  // the code passed through here
        return std::move(decision.outcome);
    }
    return std::nullopt;
  }

  std::optional<Result<std::string, OAuthError>> accept_new() {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
      sockaddr_storage peer{};
      socklen_t peer_length = sizeof peer;
      UniqueFd socket(::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peer_length,
                                SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!socket.valid()) {
        const int error = errno;
        if (error == EINTR || is_connection_error(error)) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) return std::nullopt;
        return Failure{OAuthError::listener_failed};
      }
      if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6) {
        return Failure{OAuthError::listener_failed};
      }
      if (!is_only_loopback(peer)) continue;  // closed without a word

      const Clock::time_point now = Clock::now();
      Connection connection;
      connection.socket = std::move(socket);
      connection.opened = now;
      connection.deadline = std::min(now + kHeadTime, deadline_);
      connection.quiet_until = std::min(now + kReadSilence, connection.deadline);
      // A browser's request is usually there by the time it is accepted: judged at once, it
      // never needs a place.
      if (read_available(connection, now) == Reading::complete) {
        if (auto outcome = judge(connection)) return outcome;
        continue;
      }
      if (connections_.size() >= kMaxConnections && !make_room()) continue;  // closed
      connections_.push_back(std::move(connection));
    }
    return std::nullopt;
  }

  // At the cap, the longest-open connection that has had its turn to be read makes way, so a
  // local process holding the cap's worth of silent connections cannot keep the browser out;
  // one accepted in this same turn is never pushed out by a newcomer.
  bool make_room() {
    auto oldest = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
      if (!it->had_its_turn) continue;
      if (oldest == connections_.end() || it->opened < oldest->opened) oldest = it;
    }
    if (oldest == connections_.end()) return false;
    connections_.erase(oldest);
    return true;
  }

  const int listener_;
  const std::string_view expected_state_;
  const Clock::time_point deadline_;
  std::list<Connection> connections_;
};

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

Result<std::string, OAuthError> wait_for_callback(UniqueFd listening_socket,
                                                  std::string expected_state,
                                                  std::chrono::milliseconds timeout) {
  const int listener = listening_socket.get();
  int flags = ::fcntl(listener, F_GETFL);
  if (flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0)
    return Failure{OAuthError::listener_failed};
  return CallbackWait(listener, expected_state, Clock::now() + timeout).run();
}

}  // namespace quorvane

namespace quorvane {

void run_listener(UniqueFd listening_socket, std::string expected_state,
                  std::chrono::milliseconds timeout, std::optional<CallbackResult>& result) {
  result = wait_for_callback(std::move(listening_socket), std::move(expected_state), timeout);
}

}  // namespace quorvane

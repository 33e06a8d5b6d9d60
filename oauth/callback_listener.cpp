#include "oauth/callback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>

#include "oauth/callback_request.h"

namespace quorvane {
namespace {

constexpr std::size_t kBufferSize = 8192;
constexpr std::chrono::milliseconds kIdlePause{15};
constexpr std::chrono::milliseconds kReadSilence{2000};

constexpr std::string_view kPage =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Content-Length: 111\r\n"
    "Connection: close\r\n"
    "\r\n"
    "<!doctype html><html><head><title>Quorvane</title></head><body><p>You can return to "
    "Quorvane.</p></body></html>";

void pause_while_idle() {
  timespec left{0, std::chrono::nanoseconds(kIdlePause).count()};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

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

// Reads until the head's blank line, a full buffer, the peer's close, a read failure, 2 seconds of
// silence, or the wait's own deadline: a peer that sends a byte now and then cannot hold the wait
// past its end.
std::string_view read_request_head(int connection, std::array<char, kBufferSize>& buffer,
                                   std::chrono::steady_clock::time_point deadline) {
  buffer.fill(0);
  std::size_t used = 0;
  while (used < buffer.size()) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds::zero()) break;
    pollfd waiting{connection, POLLIN, 0};
    int ready = ::poll(&waiting, 1, static_cast<int>(std::min(left, kReadSilence).count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = ::recv(connection, buffer.data() + used, buffer.size() - used, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
    std::size_t search_from = used >= 3 ? used - 3 : 0;
    used += static_cast<std::size_t>(n);
    std::string_view so_far(buffer.data(), used);
    if (so_far.find("\r\n\r\n", search_from) != std::string_view::npos) break;
  }
  return {buffer.data(), used};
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
    if (n <= 0) return Failure{"the page could not be written"};
    sent += static_cast<std::size_t>(n);
  }
  return {};
}

Result<LoopbackListener, OAuthError> open_loopback_listener() {
  constexpr auto failed = Failure{OAuthError::listener_failed};
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return failed;
  int on = 1;
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return failed;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return failed;
  if (::listen(socket.get(), 128) != 0) return failed;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return failed;
  if (!is_only_loopback(bound)) return failed;
  auto port = ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
  return LoopbackListener{std::move(socket), port};
}

Result<std::string, OAuthError> wait_for_callback(UniqueFd listening_socket,
                                                  std::string expected_state,
                                                  std::chrono::milliseconds timeout) {
  const int listener = listening_socket.get();
  int flags = ::fcntl(listener, F_GETFL);
  if (flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0)
    return Failure{OAuthError::listener_failed};

  std::array<char, kBufferSize> buffer;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) return Failure{OAuthError::timed_out};

    sockaddr_storage peer{};
    socklen_t peer_length = sizeof peer;
    // Close-on-exec from the start, so a browser launched meanwhile never inherits it.
    UniqueFd connection(
        ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_length, SOCK_CLOEXEC));
    if (!connection.valid()) {
      int error = errno;
      if (error == EINTR) continue;
      if (error == EAGAIN || error == EWOULDBLOCK || is_connection_error(error)) {
        pause_while_idle();
        continue;
      }
      return Failure{OAuthError::listener_failed};
    }

    if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6)
      return Failure{OAuthError::listener_failed};
    if (!is_only_loopback(peer)) continue;  // closed without a word

    std::string_view received = read_request_head(connection.get(), buffer, deadline);
    CallbackDecision decision = judge_callback_request(received, expected_state);
    switch (decision.action) {
      case CallbackDecision::Action::close_silently:
        continue;
      case CallbackDecision::Action::answer_page:
        (void)write_callback_page(connection.get());
        continue;
      case CallbackDecision::Action::finish:
        (void)write_callback_page(connection.get());
        buffer.fill(0);  // the code passed through here
        return std::move(*decision.outcome);
    }
  }
}

}  // namespace quorvane

namespace quorvane {

void run_listener(UniqueFd listening_socket, std::string expected_state,
                  std::chrono::milliseconds timeout, std::optional<CallbackResult>& result) {
  result = wait_for_callback(std::move(listening_socket), std::move(expected_state), timeout);
}

}  // namespace quorvane

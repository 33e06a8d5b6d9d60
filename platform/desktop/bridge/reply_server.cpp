#include "platform/desktop/bridge/reply_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/loopback_listener.h"
#include "platform/base/text.h"
#include "platform/base/unique_fd.h"

namespace quorvane::desktop {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// After the listening socket ran out of descriptors, how long to leave it before trying again;
// polling it meanwhile would spin.
constexpr milliseconds kAcceptPause{100};
// Connections accepted per turn of the loop, so a flood of connects cannot starve the answers.
constexpr int kAcceptsPerTurn = 64;
// Request bytes read and thrown away after an answer before the close; a client that keeps
// sending is cut off rather than read.
constexpr std::size_t kDiscardAfterAnswer = 64 * 1024;

enum class Stage {
  head,     // reading the request head
  answer,   // writing the answer
  closing,  // answer written and our side shut; waiting for the client to close
};

struct Connection {
  UniqueFd socket;
  Clock::time_point opened;
  Clock::time_point deadline;
  Stage stage = Stage::head;
  bool had_its_turn = false;  // polled at least once since it was accepted
  std::string request;        // the head read so far, never more than the head limit
  std::string response_head;
  std::shared_ptr<AnswerBytes> body;
  std::size_t sent = 0;            // of response_head, then body
  bool waiting_for_bytes = false;  // all that has arrived of the body is sent
  std::size_t discard_left = kDiscardAfterAnswer;
};

struct Request {
  std::string_view method;
  std::string_view target;
  std::vector<std::pair<std::string, std::string_view>> headers;  // names in lower case

  std::vector<std::string_view> values(std::string_view name) const {
    std::vector<std::string_view> found;
    for (const auto& [key, value] : headers) {
      if (key == name) found.push_back(value);
    }
    return found;
  }
};

// The head up to (not including) its blank line; none when it is malformed.
std::optional<Request> parse_request(std::string_view head) {
  Request request;
  std::size_t end = head.find("\r\n");
  const std::string_view line = head.substr(0, end);
  const std::size_t first = line.find(' ');
  const std::size_t second = line.rfind(' ');
  if (first == std::string_view::npos || second == first) return std::nullopt;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  if (!line.substr(second + 1).starts_with("HTTP/1.")) return std::nullopt;
  if (request.target.empty() || request.target.find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  while (end != std::string_view::npos) {
    const std::size_t start = end + 2;
    end = head.find("\r\n", start);
    const std::string_view field = head.substr(start, end - start);
    const std::size_t colon = field.find(':');
    // No folded continuation lines, no empty names: both serve only to confuse parsers.
    if (colon == std::string_view::npos || colon == 0 || field.front() == ' ' ||
        field.front() == '\t') {
      return std::nullopt;
    }
    std::string name = ascii_lowercase(field.substr(0, colon));
    if (name.find_first_of(" \t") != std::string::npos) return std::nullopt;
    request.headers.emplace_back(std::move(name), trim_blanks_and_tabs(field.substr(colon + 1)));
  }
  return request;
}

// A request that announces a body: the body is never read, so the request is refused.
bool announces_body(const Request& request) {
  if (!request.values("transfer-encoding").empty()) return true;
  for (std::string_view length : request.values("content-length")) {
    if (length != "0") return true;
  }
  return false;
}

std::string refusal(int status, std::string_view reason, std::string_view extra = {}) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  head += extra;
  head +=
      "Content-Length: 0\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
      "Connection: close\r\n\r\n";
  return head;
}

}  // namespace

struct ReplyServer::State {
  UniqueFd listener;
  // eventfd: an offer, arriving bytes or the stop request wake the loop. Shared with the bytes
  // that wake it, which may outlive the server.
  std::shared_ptr<UniqueFd> wake = std::make_shared<UniqueFd>();
  std::string origin;
  ReplyServerLimits limits;
  ReplyOffers offers;
  std::string address_prefix;  // "http://127.0.0.1:PORT"
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread thread;

  std::list<Connection> connections;
  Clock::time_point accept_paused_until{};
  std::optional<Clock::time_point> failing_since_;

  State(std::string page_origin, ReplyServerLimits limits, milliseconds keep_for)
      : origin(std::move(page_origin)),
        limits(limits),
        offers(keep_for, limits.max_offered_bytes) {}

  static void wake_up(const UniqueFd& wake) {
    const std::uint64_t one = 1;
    (void)!::write(wake.get(), &one, sizeof one);
  }
  void wake_up() const { wake_up(*wake); }

  void run() {
    std::vector<pollfd> watched;
    while (!stopping.load()) {
      const Clock::time_point now = Clock::now();
      offers.drop_expired(now);
      // Answers that sent all their bytes had so far go on with what came since.
      std::erase_if(connections, [this](Connection& connection) {
        return connection.waiting_for_bytes && !write_answer(connection);
      });
      watched.clear();
      watched.push_back({wake->get(), POLLIN, 0});
      const bool accepting = now >= accept_paused_until;
      watched.push_back({listener.get(), static_cast<short>(accepting ? POLLIN : 0), 0});
      for (const Connection& connection : connections) {
        short events = POLLIN;
        if (connection.stage == Stage::answer) events = connection.waiting_for_bytes ? 0 : POLLOUT;
        watched.push_back({connection.socket.get(), events, 0});
      }
      if (::poll(watched.data(), watched.size(), wait_ms(now)) < 0) {
        if (errno != EINTR) pause_after_poll_failure(errno);
        continue;
      }
      failing_since_.reset();
      if (watched[0].revents & POLLIN) {
        std::uint64_t count;
        (void)!::read(wake->get(), &count, sizeof count);
      }
      // Connections first, so the ones accepted below are not matched with stale poll slots.
      std::size_t slot = 2;
      for (auto it = connections.begin(); it != connections.end(); ++slot) {
        it->had_its_turn = true;
        const bool keep = watched[slot].revents == 0 || step(*it, watched[slot].revents);
        it = keep ? std::next(it) : connections.erase(it);
      }
      const Clock::time_point after = Clock::now();
      std::erase_if(connections,
                    [after](const Connection& connection) { return after >= connection.deadline; });
      if (watched[1].revents & POLLIN) accept_new(after);
    }
  }

  int wait_ms(Clock::time_point now) const {
    std::optional<Clock::time_point> next = offers.next_expiry();
    for (const Connection& connection : connections) {
      if (!next || connection.deadline < *next) next = connection.deadline;
    }
    if (now < accept_paused_until && (!next || accept_paused_until < *next)) {
      next = accept_paused_until;
    }
    if (!next) return -1;
    if (*next <= now) return 0;
    // Rounded up, so the loop does not wake just before the deadline and spin.
    const auto left = std::chrono::ceil<milliseconds>(*next - now).count();
    return static_cast<int>(std::min<long long>(left, 60 * 60 * 1000));
  }

  void accept_new(Clock::time_point now) {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
      const int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          accept_paused_until = now + kAcceptPause;
        }
        return;  // EAGAIN, or an error of one dying connection: the next turn tries again
      }
      Connection newcomer;
      newcomer.socket = UniqueFd(fd);
      newcomer.opened = now;
      newcomer.deadline = now + limits.head_time;
      // The page sends its request as it connects; under a flood of connections it has arrived
      // by the time its turn to be accepted comes, and it is read before anything can push it
      // out.
      const Head head = receive_head(newcomer);
      if (head == Head::gone) continue;
      // Room is made before the request is answered: a refused newcomer leaves its offer waiting.
      if (connections.size() >= limits.max_connections && !make_room(head == Head::complete)) {
        continue;  // closed without an answer
      }
      if (head == Head::complete) {
        answer(newcomer);
        if (!write_answer(newcomer)) continue;
      }
      connections.push_back(std::move(newcomer));
    }
  }

  // At the cap, the longest-open connection that is not being answered makes way: otherwise a
  // local process holding the cap's worth of silent connections would keep the page out. One
  // accepted since the last poll may not have its request in yet: only a newcomer whose request
  // is complete pushes it out; a silent newcomer is refused instead. Connections being answered
  // keep their place; when all are, the newcomer is closed.
  bool make_room(bool for_an_answer) {
    auto oldest = connections.end();
    for (auto it = connections.begin(); it != connections.end(); ++it) {
      if (it->stage == Stage::answer || (!it->had_its_turn && !for_an_answer)) continue;
      if (oldest == connections.end() || it->opened < oldest->opened) oldest = it;
    }
    if (oldest == connections.end()) return false;
    connections.erase(oldest);
    return true;
  }

  // poll() fails only for want of memory or a wrong argument. The loop goes on after a pause
  // rather than ending and leaving every later offer unserved; the first failure of a run is
  // reported.
  void pause_after_poll_failure(int error) {
    if (!failing_since_) {
      std::fprintf(stderr, "Quorvane reply server: waiting failed: %s\n", std::strerror(error));
      failing_since_ = Clock::now();
    }
    std::this_thread::sleep_for(kAcceptPause);
  }

  // Moves one connection on after poll() reported `events`; false once it is to be closed.
  bool step(Connection& connection, short events) {
    switch (connection.stage) {
      case Stage::head:
        return read_head(connection);
      case Stage::answer:
        return write_answer(connection);
      case Stage::closing:
        return drain(connection, events);
    }
    return false;
  }

  enum class Head { incomplete, complete, gone };

  // Reads what has arrived of the request head.
  Head receive_head(Connection& connection) {
    char buffer[4096];
    for (;;) {
      const std::size_t room = limits.max_head_bytes - connection.request.size();
      if (room == 0) return Head::complete;  // too large: refused by answer()
      const ssize_t n = ::recv(connection.socket.get(), buffer, std::min(room, sizeof buffer), 0);
      if (n == 0) return Head::gone;
      if (n < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Head::incomplete
                                                                         : Head::gone;
      }
      // Only the head is looked at; bytes after its blank line are never read further.
      const std::size_t searched_from =
          connection.request.size() < 3 ? 0 : connection.request.size() - 3;
      connection.request.append(buffer, static_cast<std::size_t>(n));
      const std::size_t end = connection.request.find("\r\n\r\n", searched_from);
      if (end != std::string::npos) {
        connection.request.resize(end + 4);
        return Head::complete;
      }
    }
  }

  bool read_head(Connection& connection) {
    switch (receive_head(connection)) {
      case Head::incomplete:
        return true;
      case Head::gone:
        return false;
      case Head::complete:
        answer(connection);
        return write_answer(connection);
    }
    return false;
  }

  void answer(Connection& connection) {
    const std::size_t end = connection.request.find("\r\n\r\n");
    if (end == std::string::npos) {
      connection.response_head = refusal(431, "Request Header Fields Too Large");
    } else {
      connection.request.resize(end);
      const std::optional<Request> request = parse_request(connection.request);
      connection.response_head = respond(request, connection.body);
    }
    start_answer(connection);
  }

  // The answer's head; `body` gets the offer's bytes when the request may have them.
  std::string respond(const std::optional<Request>& request, std::shared_ptr<AnswerBytes>& body) {
    if (!request) return refusal(400, "Bad Request");
    if (announces_body(*request)) return refusal(413, "Content Too Large");
    if (request->method != "GET") return refusal(405, "Method Not Allowed", "Allow: GET\r\n");
    // A page's fetch always names its origin; only ours may have the bytes.
    const std::vector<std::string_view> origins = request->values("origin");
    if (origins.size() != 1 || origins.front() != origin) return refusal(403, "Forbidden");
    body = offers.take(request->target);
    if (!body) return refusal(404, "Not Found");
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(body->size()) +
           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
           "Access-Control-Allow-Origin: " +
           origin + "\r\nConnection: close\r\n\r\n";
  }

  void start_answer(Connection& connection) {
    connection.request.clear();
    connection.request.shrink_to_fit();
    connection.stage = Stage::answer;
    connection.deadline = Clock::now() + limits.write_stall;
  }

  // Sends what it can; false once the connection is to be closed. The body is sent as far as it
  // has arrived; the connection then waits for the rest, and is cut short if the rest fails.
  bool write_answer(Connection& connection) {
    for (;;) {
      const std::string& head = connection.response_head;
      const std::size_t body_size = connection.body ? connection.body->size() : 0;
      const std::size_t total = head.size() + body_size;
      if (connection.sent == total) return finish_answer(connection);
      iovec parts[2];
      int count = 0;
      if (connection.sent < head.size()) {
        parts[count++] = {const_cast<char*>(head.data()) + connection.sent,
                          head.size() - connection.sent};
      }
      const std::size_t body_sent =
          connection.sent > head.size() ? connection.sent - head.size() : 0;
      if (body_sent < body_size) {
        const AnswerBytes::Arrived arrived = connection.body->from(body_sent);
        if (!arrived.bytes.empty()) {
          parts[count++] = {const_cast<char*>(arrived.bytes.data()), arrived.bytes.size()};
        } else if (arrived.failed) {
          return false;  // closed before its announced length: the page sees it cut short
        }
      }
      connection.waiting_for_bytes = count == 0;
      if (connection.waiting_for_bytes) {
        connection.deadline = Clock::now() + limits.arrival_stall;
        return true;
      }
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = static_cast<std::size_t>(count);
      const ssize_t n = ::sendmsg(connection.socket.get(), &message, MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      connection.sent += static_cast<std::size_t>(n);
      connection.deadline = Clock::now() + limits.write_stall;
    }
  }

  // Our side is shut so the client reads the end of the answer; closing at once could reset the
  // connection over request bytes it sent and lose the answer on the client's side.
  bool finish_answer(Connection& connection) {
    connection.body.reset();
    ::shutdown(connection.socket.get(), SHUT_WR);
    connection.stage = Stage::closing;
    connection.deadline = Clock::now() + limits.head_time;
    return true;
  }

  bool drain(Connection& connection, short events) {
    if (events & (POLLERR | POLLHUP)) return false;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(connection.socket.get(), buffer,
                               std::min(sizeof buffer, connection.discard_left), 0);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      connection.discard_left -= static_cast<std::size_t>(n);
      if (connection.discard_left == 0) return false;
    }
  }
};

Result<std::unique_ptr<ReplyServer>> ReplyServer::start(std::string page_origin,
                                                        ReplyServerLimits limits,
                                                        milliseconds keep_for) {
  auto state = std::make_unique<State>(std::move(page_origin), limits, keep_for);
  auto listener = open_loopback_listener();
  if (!listener) return Failure{listener.error()};
  state->listener = std::move(listener->socket);
  state->port = listener->port;
  // Connections come to accept() only once their request has arrived (or after a second of
  // silence): a local process opening connections by the thousand cannot crowd the page's
  // fetch out before it has been read. Best effort: without it the cap still holds.
  const int defer_seconds = 1;
  (void)::setsockopt(state->listener.get(), IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer_seconds,
                     sizeof defer_seconds);
  state->wake = std::make_shared<UniqueFd>(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!state->wake->valid()) {
    return Failure{std::string("the reply server could not make its wake-up: ") +
                   std::strerror(errno)};
  }
  state->address_prefix = "http://127.0.0.1:" + std::to_string(state->port);
  State* running = state.get();
  state->thread = std::thread([running] { running->run(); });
  return std::unique_ptr<ReplyServer>(new ReplyServer(std::move(state)));
}

ReplyServer::ReplyServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

ReplyServer::~ReplyServer() {
  state_->stopping.store(true);
  state_->wake_up();
  state_->thread.join();
}

std::string ReplyServer::offer(std::shared_ptr<AnswerBytes> bytes) {
  if (!bytes->complete()) {
    bytes->on_arrival([wake = std::weak_ptr<UniqueFd>(state_->wake)] {
      if (auto alive = wake.lock()) State::wake_up(*alive);
    });
  }
  std::string address = state_->address_prefix + state_->offers.offer(std::move(bytes));
  state_->wake_up();  // the loop's wait now ends at this offer's expiry
  return address;
}

std::size_t ReplyServer::waiting() const {
  return state_->offers.waiting();
}

int ReplyServer::port() const {
  return state_->port;
}

}  // namespace quorvane::desktop

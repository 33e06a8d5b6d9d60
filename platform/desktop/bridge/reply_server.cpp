#include "platform/desktop/bridge/reply_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/loopback_listener.h"
#include "platform/base/loopback_server_loop.h"
#include "platform/base/text.h"
#include "platform/base/unique_fd.h"

namespace quorvane::desktop {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Request bytes read and thrown away after an answer before the close; a client that keeps
// sending is cut off rather than read.
constexpr std::size_t kDiscardAfterAnswer = 64 * 1024;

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

// The reply server's part of the loop: the offers, and HTTP on each connection.
struct ReplyServer::State : LoopbackProtocol {
  std::string origin;
  ReplyServerLimits limits;
  ReplyOffers offers;
  std::unique_ptr<LoopbackServerLoop> loop;
  std::string address_prefix;  // "http://127.0.0.1:PORT"
  int port = 0;
  std::thread thread;

  State(std::string page_origin, ReplyServerLimits limits, milliseconds keep_for)
      : origin(std::move(page_origin)),
        limits(limits),
        offers(keep_for, limits.max_offered_bytes) {}

  std::unique_ptr<LoopbackConnection> connection(UniqueFd socket, Clock::time_point now) override;
  void turn(Clock::time_point now) override { offers.drop_expired(now); }
  std::optional<Clock::time_point> next_turn() const override { return offers.next_expiry(); }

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
};

namespace {

// One connection: its request head is read, answered, and the connection closed once the client
// has read the answer.
class ReplyConnection : public LoopbackConnection {
 public:
  ReplyConnection(UniqueFd socket, Clock::time_point now, ReplyServer::State& server)
      : LoopbackConnection(std::move(socket), now), server_(server) {
    // From accepting it to its whole request head: a silent or trickling client cannot hold it
    // for longer.
    expect(ConnectionWaits::to_read, server.limits.head_time, now + server.limits.head_time);
  }

  Arrived take_arrived(Clock::time_point) override {
    switch (receive_head()) {
      case Head::incomplete:
        return Arrived::partial;
      case Head::complete:
        return Arrived::whole;
      case Head::gone:
        return Arrived::gone;
    }
    return Arrived::gone;
  }

  bool advance(Clock::time_point now) override {
    switch (stage_) {
      case Stage::head:
        return read_head(now);
      case Stage::answer:
        return write_answer(now);
      case Stage::closing:
        return drain();
    }
    return false;
  }

  // Connections being answered keep their place.
  bool may_make_way() const override { return stage_ != Stage::answer; }

 private:
  enum class Stage {
    head,     // reading the request head
    answer,   // writing the answer
    closing,  // answer written and our side shut; waiting for the client to close
  };
  enum class Head { incomplete, complete, gone };

  // Reads what has arrived of the request head.
  Head receive_head() {
    if (head_complete_) return Head::complete;
    char buffer[4096];
    for (;;) {
      const std::size_t room = server_.limits.max_head_bytes - request_.size();
      if (room == 0) return Head::complete;  // too large: refused by answer()
      const ssize_t n = ::recv(socket(), buffer, std::min(room, sizeof buffer), 0);
      if (n == 0) return Head::gone;
      if (n < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Head::incomplete
                                                                         : Head::gone;
      }
      // Only the head is looked at; bytes after its blank line are never read further.
      const std::size_t searched_from = request_.size() < 3 ? 0 : request_.size() - 3;
      request_.append(buffer, static_cast<std::size_t>(n));
      const std::size_t end = request_.find("\r\n\r\n", searched_from);
      if (end != std::string::npos) {
        request_.resize(end + 4);
        head_complete_ = true;
        return Head::complete;
      }
    }
  }

  bool read_head(Clock::time_point now) {
    switch (receive_head()) {
      case Head::incomplete:
        return true;
      case Head::gone:
        return false;
      case Head::complete:
        answer(now);
        return write_answer(now);
    }
    return false;
  }

  void answer(Clock::time_point now) {
    const std::size_t end = request_.find("\r\n\r\n");
    if (end == std::string::npos) {
      response_head_ = refusal(431, "Request Header Fields Too Large");
    } else {
      request_.resize(end);
      response_head_ = server_.respond(parse_request(request_), body_);
    }
    request_.clear();
    request_.shrink_to_fit();
    stage_ = Stage::answer;
    progressed(now);
  }

  // Sends what it can; false once the connection is to be closed. The body is sent as far as it
  // has arrived; the connection then waits for the rest, and is cut short if the rest fails.
  bool write_answer(Clock::time_point now) {
    for (;;) {
      const std::size_t body_size = body_ ? body_->size() : 0;
      const std::size_t total = response_head_.size() + body_size;
      if (sent_ == total) return finish_answer(now);
      iovec parts[2];
      int count = 0;
      if (sent_ < response_head_.size()) {
        parts[count++] = {response_head_.data() + sent_, response_head_.size() - sent_};
      }
      const std::size_t body_sent =
          sent_ > response_head_.size() ? sent_ - response_head_.size() : 0;
      if (body_sent < body_size) {
        const AnswerBytes::Arrived arrived = body_->from(body_sent);
        if (!arrived.bytes.empty()) {
          parts[count++] = {const_cast<char*>(arrived.bytes.data()), arrived.bytes.size()};
        } else if (arrived.failed) {
          return false;  // closed before its announced length: the page sees it cut short
        }
      }
      if (count == 0) {
        // Counted from the last bytes sent: other connections' traffic does not renew it. A page
        // that goes away meanwhile (reloaded, or its screen left) ends it at once.
        expect(ConnectionWaits::elsewhere, server_.limits.arrival_stall);
        return true;
      }
      // A client that stops reading is dropped after this long without progress.
      expect(ConnectionWaits::to_write, server_.limits.write_stall);
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = static_cast<std::size_t>(count);
      const ssize_t n = ::sendmsg(socket(), &message, MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      sent_ += static_cast<std::size_t>(n);
      progressed(now);
    }
  }

  // Our side is shut so the client reads the end of the answer; closing at once could reset the
  // connection over request bytes it sent and lose the answer on the client's side.
  bool finish_answer(Clock::time_point now) {
    body_.reset();
    ::shutdown(socket(), SHUT_WR);
    stage_ = Stage::closing;
    expect(ConnectionWaits::to_read, server_.limits.linger, now + server_.limits.linger);
    return true;
  }

  bool drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(socket(), buffer, std::min(sizeof buffer, discard_left_), 0);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      discard_left_ -= static_cast<std::size_t>(n);
      if (discard_left_ == 0) return false;
    }
  }

  ReplyServer::State& server_;
  Stage stage_ = Stage::head;
  bool head_complete_ = false;
  std::string request_;  // the head read so far, never more than the head limit
  std::string response_head_;
  std::shared_ptr<AnswerBytes> body_;
  std::size_t sent_ = 0;  // of response_head_, then body_
  std::size_t discard_left_ = kDiscardAfterAnswer;
};

}  // namespace

std::unique_ptr<LoopbackConnection> ReplyServer::State::connection(UniqueFd socket,
                                                                   Clock::time_point now) {
  return std::make_unique<ReplyConnection>(std::move(socket), now, *this);
}

Result<std::unique_ptr<ReplyServer>> ReplyServer::start(std::string page_origin,
                                                        ReplyServerLimits limits,
                                                        milliseconds keep_for) {
  auto state = std::make_unique<State>(std::move(page_origin), limits, keep_for);
  auto listener = open_loopback_listener();
  if (!listener) return Failure{listener.error()};
  state->port = listener->port;
  state->address_prefix = "http://127.0.0.1:" + std::to_string(state->port);
  // Connections come to accept() only once their request has arrived (or after a second of
  // silence): a local process opening connections by the thousand cannot crowd the page's
  // fetch out before it has been read. Best effort: without it the cap still holds.
  const int defer_seconds = 1;
  (void)::setsockopt(listener->socket.get(), IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer_seconds,
                     sizeof defer_seconds);
  auto loop = LoopbackServerLoop::create(std::move(listener->socket),
                                         {.max_connections = limits.max_connections,
                                          .only_127_0_0_1 = false,
                                          .outlives_failures_as = "Quorvane reply server"});
  if (!loop) return Failure{"the reply server could not start: " + loop.error()};
  state->loop = std::move(*loop);
  State* running = state.get();
  // It outlives every failure: run() returns only when stopped.
  state->thread = std::thread([running] { (void)running->loop->run(*running); });
  return std::unique_ptr<ReplyServer>(new ReplyServer(std::move(state)));
}

ReplyServer::ReplyServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

ReplyServer::~ReplyServer() {
  state_->loop->stop();
  state_->thread.join();
}

std::string ReplyServer::offer(std::shared_ptr<AnswerBytes> bytes) {
  if (!bytes->complete()) bytes->on_arrival(state_->loop->waker());
  std::string address = state_->address_prefix + state_->offers.offer(std::move(bytes));
  state_->loop->wake();  // the loop's wait now ends at this offer's expiry
  return address;
}

std::size_t ReplyServer::waiting() const {
  return state_->offers.waiting();
}

int ReplyServer::port() const {
  return state_->port;
}

}  // namespace quorvane::desktop

/*
 * Serves plain HTTP/1.1 on a free loopback port and passes each parsed request to the handler.
 * Accept threads either serve connections themselves or start a detached thread for each, as the
 * constructor's thread count decides. Either way serve() reads the head, then a body of the
 * declared length, records the request, calls the handler and closes, so a connection carries one
 * request. mutex_ guards the request list and the active_ count, and handlers can run on several
 * threads at once.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quorvane::testing {
namespace {

bool same_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Reads until `predicate(buffer)` holds, the peer closes, or the server stops.
template <typename Predicate>
bool read_until(int fd, std::string& buffer, const std::atomic<bool>& stopping, Predicate done) {
  char chunk[16384];
  while (!done(buffer)) {
    if (stopping.load()) return false;
    pollfd p{fd, POLLIN, 0};
    // The 50 ms limit lets the loop look at stopping again when the peer sends nothing. A timeout
    // or an interrupted poll just tries again.
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::vector<std::string> ReceivedRequest::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : headers) {
    if (same_ascii_case_insensitive(n, name)) out.push_back(v);
  }
  return out;
}

bool ReplyWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns
    // a closed peer into an error return, where SIGPIPE would by default end the test process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReplyWriter::reply(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                        std::string_view body) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return write(head) && write(body);
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::size_t serving_threads)
    : handler_(std::move(handler)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) std::abort();
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads the choice back.
  address.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 512) != 0) {
    std::abort();
  }
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Threads start last, once the socket listens and port_ is set. With 4 serving threads at most
  // four connections are served at once and further ones wait in the listen queue; with 0 every
  // connection gets its own thread.
  if (serving_threads == 0) {
    acceptors_.emplace_back([this] { accept_loop(false); });
  } else {
    for (std::size_t i = 0; i < serving_threads; ++i)
      acceptors_.emplace_back([this] { accept_loop(true); });
  }
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // stopping_ is set before the shutdown so that a woken accept thread sees it and leaves. The
  // descriptor is closed only after the joins, when no accept thread can still use it. By then
  // active_ cannot rise any more, so the wait below ends with the last connection.
  stopping_.store(true);
  ::shutdown(listen_fd_, SHUT_RDWR);
  for (std::thread& t : acceptors_) t.join();
  ::close(listen_fd_);
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return active_ == 0; });
}

std::string LoopbackHttpServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::accept_loop(bool serve_inline) {
  while (!stopping_.load()) {
    // Serving threads block in accept (the kernel wakes one of them per connection); the
    // destructor's shutdown wakes them all. The single acceptor polls.
    if (!serve_inline) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
    }
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    connections_.fetch_add(1);
    if (serve_inline) {
      serve(fd);
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      // Counted before the thread starts, so the destructor cannot see 0 while a connection is
      // about to be served.
      ++active_;
    }
    // Detached so that a long benchmark does not pile up finished threads; the destructor
    // waits for the last one.
    std::thread([this, fd] {
      serve(fd);
      std::lock_guard lock(mutex_);
      // The lock is held while notifying, so the destructor cannot return from its wait and
      // destroy idle_ before this call is done.
      if (--active_ == 0) idle_.notify_all();
    }).detach();
  }
}

void LoopbackHttpServer::serve(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string buffer;
  const bool have_head = read_until(fd, buffer, stopping_, [](const std::string& b) {
    return b.find("\r\n\r\n") != std::string::npos;
  });
  if (!have_head) {
    ::close(fd);
    return;
  }
  const std::size_t head_end = buffer.find("\r\n\r\n");
  ReceivedRequest request;
  request.head = buffer.substr(0, head_end + 4);
  std::string_view head(request.head);
  const std::size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  // "GET /a?b=1 HTTP/1.1" has its first space at 3 and its last at 10, so the target is the 6
  // characters from 4, "/a?b=1".
  const std::size_t first_space = request_line.find(' ');
  const std::size_t second_space = request_line.rfind(' ');
  request.method = std::string(request_line.substr(0, first_space));
  request.target =
      std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
  std::size_t pos = line_end + 2;
  std::optional<std::size_t> length;
  while (pos < head_end) {
    const std::size_t end = head.find("\r\n", pos);
    const std::string_view line = head.substr(pos, end - pos);
    pos = end + 2;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    if (same_ascii_case_insensitive(line.substr(0, colon), "content-length"))
      length = std::strtoull(std::string(value).c_str(), nullptr, 10);
  }
  if (length) {
    // The first read may already hold part of the body, so total counts from the start of buffer:
    // the head, its 4-byte end mark and the body. Without a Content-Length the body stays empty.
    const std::size_t total = head_end + 4 + *length;
    if (!read_until(fd, buffer, stopping_,
                    [total](const std::string& b) { return b.size() >= total; })) {
      ::close(fd);
      return;
    }
    request.body = buffer.substr(head_end + 4, *length);
  }
  {
    // Recorded before the handler replies, so a client that has its answer finds the request in
    // requests(). The lock is released before the handler runs, so a slow handler does not hold up
    // other connections.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  ReplyWriter writer(fd);
  handler_(request, writer);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace quorvane::testing

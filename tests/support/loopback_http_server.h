#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane::testing {

// A request as it arrived on the wire.
struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, in order
  std::optional<std::string> body;  // present only when the request announced a length
  std::string head;                 // the raw request head

  // Every value of the headers of that name (ASCII case ignored), in order.
  std::vector<std::string> values(std::string_view name) const;
  bool has(std::string_view name) const { return !values(name).empty(); }
};

// Writes the raw bytes of a reply; the connection closes when the handler returns.
class ReplyWriter {
 public:
  explicit ReplyWriter(int fd) : fd_(fd) {}
  bool write(std::string_view bytes);
  // A complete reply with Content-Length and "Connection: close".
  bool reply(int status, const std::vector<std::pair<std::string, std::string>>& headers,
             std::string_view body);

 private:
  int fd_;
};

// A plain HTTP/1.1 server on 127.0.0.1 and a free port, one thread per connection, one request
// per connection. Tests describe each reply in the handler, down to the raw bytes.
class LoopbackHttpServer {
 public:
  using Handler = std::function<void(const ReceivedRequest&, ReplyWriter&)>;

  // serving_threads == 0: a new thread for every connection, so any number of handlers may wait
  // at once. Otherwise that many threads, started now, each accept and serve one connection at a
  // time: less work per request, for benchmarks.
  explicit LoopbackHttpServer(Handler handler, std::size_t serving_threads = 0);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:PORT", without a trailing slash.
  std::string base_url() const;
  std::vector<ReceivedRequest> requests() const;
  std::size_t connection_count() const { return connections_.load(); }

 private:
  void accept_loop(bool serve_inline);
  void serve(int fd);

  Handler handler_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  std::condition_variable idle_;
  std::size_t active_ = 0;
  std::vector<std::thread> acceptors_;
};

}  // namespace quorvane::testing

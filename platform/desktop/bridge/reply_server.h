#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/desktop/bridge/answer_bytes.h"
#include "platform/desktop/bridge/reply_offers.h"

namespace quorvane::desktop {

// How much any local process can make the reply server hold. The port is open to every process
// on the machine, so each resource a connection takes has a bound.
struct ReplyServerLimits {
  // Simultaneous connections: the program's descriptors cannot run out through this socket.
  std::size_t max_connections = 16;
  // A request is a GET line and a few headers; nothing longer is read.
  std::size_t max_head_bytes = 8 * 1024;
  // From accepting a connection to its whole request head: a silent or trickling client cannot
  // hold a connection for longer.
  std::chrono::milliseconds head_time{5000};
  // From the end of an answer to the close: a client that keeps its connection open once it has
  // read the answer cannot hold it for longer.
  std::chrono::milliseconds linger{5000};
  // Writing an answer with no progress: a client that stops reading is dropped.
  std::chrono::milliseconds write_stall{10000};
  // Waiting for the next of an answer's arriving bytes: a producer silent this long is given up.
  std::chrono::milliseconds arrival_stall{60000};
  // Bytes all waiting offers together may hold (see ReplyOffers).
  std::size_t max_offered_bytes = ReplyOffers::kDefaultMaxBytes;
};

// Serves offered answers to the page over HTTP/1.1 on 127.0.0.1. A fetch over a socket reaches
// the page several times faster than a custom-scheme stream, which WebKit reads in small chunks
// through the main loop. Only a GET from the page's own origin naming a waiting offer gets its
// bytes, once; nothing else uses up an offer. No request body is ever read.
//
// Runs on its own thread (poll() over nonblocking sockets), never on the caller's.
class ReplyServer {
 public:
  static Result<std::unique_ptr<ReplyServer>> start(
      std::string page_origin, ReplyServerLimits limits = {},
      std::chrono::milliseconds keep_for = std::chrono::seconds(60));
  ~ReplyServer();
  ReplyServer(const ReplyServer&) = delete;
  ReplyServer& operator=(const ReplyServer&) = delete;

  // Keeps `bytes` for one fetch and gives the address that serves them; bytes still arriving are
  // sent as they come. Any thread.
  std::string offer(std::shared_ptr<AnswerBytes> bytes);
  std::string offer(std::string bytes) { return offer(AnswerBytes::whole(std::move(bytes))); }

  // Offers neither fetched nor expired yet.
  std::size_t waiting() const;

  int port() const;

  struct State;

 private:
  explicit ReplyServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quorvane::desktop

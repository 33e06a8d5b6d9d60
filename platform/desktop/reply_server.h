#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/result.h"

namespace quorvane::desktop {

// Hands large answers to the page as bytes. A JSON text through the script channel costs the
// page a string conversion, a parse and a base64 decode; a fetch moves raw bytes several times
// faster. Each offer is served once, from an address on 127.0.0.1 with an unguessable path,
// only to a request from the page's own origin, and is dropped unfetched after `keep_for`.
//
// Runs on the thread that owns the default main context (the main thread), and is used there.
class ReplyServer {
 public:
  static Result<std::unique_ptr<ReplyServer>> start(
      std::string page_origin, std::chrono::milliseconds keep_for = std::chrono::seconds(60));
  ~ReplyServer();
  ReplyServer(const ReplyServer&) = delete;
  ReplyServer& operator=(const ReplyServer&) = delete;

  // Keeps `bytes` for one fetch and gives the address that serves them.
  std::string offer(std::string bytes);

  // Offers neither fetched nor expired yet.
  std::size_t waiting() const;

  struct State;

 private:
  explicit ReplyServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quorvane::desktop

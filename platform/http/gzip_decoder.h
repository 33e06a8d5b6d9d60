#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quorvane {

// Decodes a gzip body as it arrives, appending to the caller's buffer; concatenated members are
// decoded one after the other.
class GzipDecoder {
 public:
  enum class Outcome { ok, corrupt, too_large };

  GzipDecoder();
  ~GzipDecoder();
  GzipDecoder(const GzipDecoder&) = delete;
  GzipDecoder& operator=(const GzipDecoder&) = delete;

  // Appends the decoded bytes of `data` to `out`. Stops with too_large as soon as `out` would hold
  // more than `limit` bytes, so a small body cannot expand into unbounded memory.
  Outcome feed(const char* data, std::size_t size, std::string& out, std::size_t limit);

  // True when the input ended on a member boundary.
  bool complete() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorvane

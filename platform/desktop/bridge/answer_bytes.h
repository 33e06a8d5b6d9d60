#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvane::desktop {

// The bytes of one answer, which may still be arriving when the answer is given: the producer (a
// service reply being received, say) appends them while the reply server already sends the page
// what has come. Their number is known from the start; the producer appends exactly that many,
// or fails them.
//
// Thread-safe: one producer appends, the reply server's thread reads. Bytes once arrived never
// move or change, so a reader uses them without holding anything.
class AnswerBytes {
 public:
  // All of them at once.
  static std::shared_ptr<AnswerBytes> whole(std::string bytes);

  // `size` bytes, still to come.
  explicit AnswerBytes(std::size_t size);
  AnswerBytes(const AnswerBytes&) = delete;
  AnswerBytes& operator=(const AnswerBytes&) = delete;

  std::size_t size() const { return size_; }

  // Producer: the next bytes. More than `size` in all fails them.
  void append(std::string_view bytes);
  // Producer: no more will come.
  void fail();

  // Reader: what has arrived from `offset` on, and whether the rest will never come.
  struct Arrived {
    std::string_view bytes;
    bool failed = false;
  };
  Arrived from(std::size_t offset);
  bool complete() const;

  // Reader: `wake` is called (on the producer's thread) when bytes arrive or fail after a
  // from() that found nothing new.
  void on_arrival(std::function<void()> wake);

 private:
  AnswerBytes(std::string bytes, std::size_t size);
  void notify_locked(std::unique_lock<std::mutex>& lock);

  const std::size_t size_;
  mutable std::mutex mutex_;
  std::string buffer_;  // capacity `size_` from the start: it never moves
  std::size_t arrived_ = 0;
  bool failed_ = false;
  bool reader_waiting_ = false;
  std::function<void()> wake_;
};

}  // namespace quorvane::desktop

#include "platform/desktop/bridge/answer_bytes.h"

#include <utility>

#include "platform/base/large_buffer.h"

namespace quorvane::desktop {

std::shared_ptr<AnswerBytes> AnswerBytes::whole(std::string bytes) {
  const std::size_t size = bytes.size();
  return std::shared_ptr<AnswerBytes>(new AnswerBytes(std::move(bytes), size));
}

AnswerBytes::AnswerBytes(std::size_t size) : size_(size) {
  // Reserved whole at once, so that the arrived bytes never move while a reader sends them.
  reserve_large_buffer(buffer_, size);
}

AnswerBytes::AnswerBytes(std::string bytes, std::size_t size)
    : size_(size), buffer_(std::move(bytes)), arrived_(size) {}

void AnswerBytes::append(std::string_view bytes) {
  std::unique_lock lock(mutex_);
  if (failed_) return;
  if (bytes.size() > size_ - arrived_) {
    failed_ = true;
  } else {
    buffer_.append(bytes);  // within the reserved capacity: nothing moves
    arrived_ += bytes.size();
  }
  notify_locked(lock);
}

void AnswerBytes::fail() {
  std::unique_lock lock(mutex_);
  if (failed_ || arrived_ == size_) return;
  failed_ = true;
  notify_locked(lock);
}

AnswerBytes::Arrived AnswerBytes::from(std::size_t offset) {
  std::lock_guard lock(mutex_);
  if (offset >= arrived_) {
    reader_waiting_ = !failed_ && arrived_ < size_;
    return {{}, failed_};
  }
  return {std::string_view(buffer_.data() + offset, arrived_ - offset), failed_};
}

bool AnswerBytes::complete() const {
  std::lock_guard lock(mutex_);
  return arrived_ == size_ && !failed_;
}

void AnswerBytes::on_arrival(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void AnswerBytes::notify_locked(std::unique_lock<std::mutex>& lock) {
  // Only a reader that found nothing new is woken: one wake-up per wait, not per append.
  if (!reader_waiting_ || !wake_) return;
  reader_waiting_ = false;
  std::function<void()> wake = wake_;
  lock.unlock();
  wake();
}

}  // namespace quorvane::desktop

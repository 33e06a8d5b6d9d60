#pragma once

#include <memory>
#include <string>

#include "platform/runtime/job.h"

namespace quorvane {

// One thread that runs its jobs one at a time, in the order they were posted.
// Destroying the queue runs the jobs already posted and joins the thread; a job must not destroy
// its own queue.
class SerialQueue {
 public:
  // `thread_name` is cut to the 15 bytes the system keeps.
  explicit SerialQueue(std::string thread_name);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void post(Job job);

  // True on the queue's own thread.
  bool is_current() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quorvane

#include "platform/runtime/detached_thread.h"

#include <pthread.h>

#include <cstring>

namespace quorvane {

bool start_detached_thread(const char* name, std::function<void()> body) {
  struct Task {
    char name[16];  // Linux keeps 15 bytes of a thread's name
    std::function<void()> body;
  };
  auto* task = new Task{{}, std::move(body)};
  std::strncpy(task->name, name, sizeof task->name - 1);
  pthread_t thread;
  int failed = pthread_create(
      &thread, nullptr,
      [](void* data) -> void* {
        auto* task = static_cast<Task*>(data);
        // Named from inside, so the body never runs under the creator's name.
        pthread_setname_np(pthread_self(), task->name);
        task->body();
        delete task;
        return nullptr;
      },
      task);
  if (failed) {
    delete task;
    return false;
  }
  pthread_detach(thread);
  return true;
}

}  // namespace quorvane

/*
 * Sends blocking jobs to a single heap-allocated pool shared by all callers.
 */
#include "platform/runtime/runtime.h"

namespace quorvane {

BlockingPool& runtime_blocking_pool() {
  static BlockingPool* pool = new BlockingPool();
  return *pool;
}

Status spawn_blocking(Job job) {
  return runtime_blocking_pool().submit(std::move(job));
}

}  // namespace quorvane

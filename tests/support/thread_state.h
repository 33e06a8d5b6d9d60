#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quorvane::testing {

// Whether the thread (an id from gettid() in this process) is asleep: blocked on a lock, a
// condition or a socket, rather than running or ready to run. What a test waits for before it lets
// a held reply go, so that the calls it made are known to be waiting for it.
inline bool thread_is_asleep(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::stringstream text;
  text << stat.rdbuf();
  // "TID (NAME) STATE ...": the name may hold anything, ")" included.
  const std::string line = text.str();
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
}

}  // namespace quorvane::testing

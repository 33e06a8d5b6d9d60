#include "platform/runtime/startup_trace.h"

#ifdef QUORVANE_TEST_BUILD

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane {

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_of(const timespec& at) {
  return static_cast<double>(at.tv_sec) * 1000.0 + static_cast<double>(at.tv_nsec) / 1e6;
}

timespec clock_now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now;
}

// How long before `boot_now` (on the boot clock) the kernel started this process: the loader's
// work before our first code runs belongs to the start too. The kernel keeps the start in clock
// ticks, so this is coarse.
double milliseconds_since_exec(const timespec& boot_now) {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // Field 22, counted after the parenthesised name, which may itself hold blanks.
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 2));
  std::string field;
  for (int index = 3; index < 22 && fields >> field; ++index) {
  }
  unsigned long long start_ticks = 0;
  if (!(fields >> start_ticks)) return 0;
  const double since = milliseconds_of(boot_now) - 1000.0 * static_cast<double>(start_ticks) /
                                                       static_cast<double>(sysconf(_SC_CLK_TCK));
  return std::max(0.0, since);
}

struct Trace {
  // The three clocks are read together, before the slow look at the process's start: a pause
  // there (a busy machine) would otherwise come between the marks' clock and the origin's.
  Clock::time_point first_code = Clock::now();
  timespec epoch_at_first_code = clock_now(CLOCK_REALTIME);
  timespec boot_at_first_code = clock_now(CLOCK_BOOTTIME);
  double exec_before_first_code = milliseconds_since_exec(boot_at_first_code);
  double origin_epoch_ms = milliseconds_of(epoch_at_first_code) - exec_before_first_code;
  std::mutex lock;
  std::vector<std::pair<std::string, double>> marks;
};

// Made while the program's static objects are, before main: the nearest moment to exec we see.
Trace& trace() {
  static Trace made;
  return made;
}
[[maybe_unused]] const bool kTraceStarted = (trace(), true);

}  // namespace

void mark_startup(std::string_view step) {
  Trace& t = trace();
  const double ms = t.exec_before_first_code +
                    std::chrono::duration<double, std::milli>(Clock::now() - t.first_code).count();
  std::lock_guard<std::mutex> hold(t.lock);
  const bool seen = std::any_of(t.marks.begin(), t.marks.end(),
                                [&](const auto& mark) { return mark.first == step; });
  if (!seen) t.marks.emplace_back(std::string(step), ms);
}

std::string startup_trace_json() {
  Trace& t = trace();
  nlohmann::ordered_json answer;
  answer["originEpochMs"] = t.origin_epoch_ms;
  nlohmann::json marks = nlohmann::json::array();
  {
    std::lock_guard<std::mutex> hold(t.lock);
    for (const auto& [step, ms] : t.marks) marks.push_back({step, ms});
  }
  answer["marks"] = std::move(marks);
  return answer.dump();
}

}  // namespace quorvane

#else

namespace quorvane {

void mark_startup(std::string_view) {}

std::string startup_trace_json() {
  return R"({"originEpochMs":0,"marks":[]})";
}

}  // namespace quorvane

#endif

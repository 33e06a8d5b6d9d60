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

// How long before now the kernel started this process: the loader's work before our first code
// runs belongs to the start too. The kernel keeps the start in clock ticks, so this is coarse.
double milliseconds_since_exec() {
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
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double since = milliseconds_of(boot) - 1000.0 * static_cast<double>(start_ticks) /
                                                   static_cast<double>(sysconf(_SC_CLK_TCK));
  return std::max(0.0, since);
}

struct Trace {
  Clock::time_point first_code = Clock::now();
  double exec_before_first_code = milliseconds_since_exec();
  double origin_epoch_ms = [this] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return milliseconds_of(now) - exec_before_first_code;
  }();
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

#include "platform/runtime/startup_trace.h"

#include <gtest/gtest.h>
#include <time.h>

#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

double epoch_ms_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

TEST(StartupTrace, MarksStepsOnceInOrderFromTheProcessStart) {
  mark_startup("first");
  mark_startup("second");
  mark_startup("first");  // a second time keeps the first moment
  const auto trace = nlohmann::json::parse(startup_trace_json());

  const auto& marks = trace.at("marks");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0][0], "first");
  EXPECT_EQ(marks[1][0], "second");
  const double first = marks[0][1], second = marks[1][1];
  EXPECT_GT(first, 0.0) << "the loader's time before our first code counts";
  EXPECT_LE(first, second);

  // The origin is the process start: before now, by at least the time to the last mark (less
  // the kernel's clock tick, in which it keeps the start), and not longer ago than this test
  // could have been running.
  const double origin = trace.at("originEpochMs");
  const double now = epoch_ms_now();
  EXPECT_LE(origin + second, now + 20.0);
  EXPECT_GT(origin, now - 10 * 60 * 1000.0);
}

}  // namespace
}  // namespace quorvane

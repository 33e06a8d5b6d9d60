#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/app_handle.h"
#include "platform/desktop/bridge/command_bridge.h"

namespace quorvane::desktop {

// Framework commands that only test builds carry (QUORVANE_TEST_BUILD): end-to-end tests and the
// bridge benchmarks drive the native side through them. A release build compiles none of them.
//
//   automation|emit {event, payload}  emits the event from another thread, as the program's own
//                                     emitters do; answers null once it is queued
//   automation|print_requests         how many times the page asked to print
//   automation|downloads_refused      how many downloads the web view began by itself (and the
//                                     program cancelled)
//   automation|noop                   answers null at once
//   automation|reply_bytes {size}     answers like a service reply carrying `size` bytes under
//                                     "body" (see automation_reply_bytes), as they are made
//
// What the backend of a test build counts for the tests to read.
struct AutomationCounts {
  int print_requests = 0;
  int downloads_refused = 0;
};

// `counts` is called on the thread that handles the call (the main thread).
void add_automation_commands(CommandBridge& bridge, std::weak_ptr<AppHandle> app,
                             std::function<AutomationCounts()> counts);

// The bytes automation|reply_bytes carries, `size` of them from byte `from` on: byte i is
// (i * 131 + (i >> 9)) mod 256, a pattern that does not repeat within a page, so a slice out of
// place shows.
std::string automation_reply_bytes(std::size_t size, std::size_t from = 0);

}  // namespace quorvane::desktop

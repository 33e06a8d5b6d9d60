#pragma once

namespace quorvane::testing {

// Takes a lock through `take` and unwinds while holding it: a holder that throws leaves the
// lock broken for good.
template <typename Take>
void break_by_unwinding(Take take) {
  try {
    auto held = take();
    throw 1;
  } catch (int) {
  }
}

}  // namespace quorvane::testing

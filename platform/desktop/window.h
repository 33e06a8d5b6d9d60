#pragma once

#include <string>

#include "platform/base/result.h"

namespace quorvane::desktop {

// One top-level window of the application with its web view.
//
// Every operation may be called from any thread: off the main thread the call is carried to the
// main thread and waited for; on the main thread it runs at once (no deadlock). Operations on a
// window that has been destroyed meanwhile fail instead of crashing.
class Window {
 public:
  virtual ~Window() = default;

  // The window's label; the program's only window is "main".
  virtual std::string label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status unminimize() = 0;
  // Gives the window the keyboard focus (and raises it).
  virtual Status set_focus() = 0;

  // Whether the window is mapped on screen. A failure means the visibility cannot be read
  // (callers treat that as hidden where it matters).
  virtual Result<bool> is_visible() = 0;
  // Whether the window holds the keyboard focus.
  virtual Result<bool> is_focused() = 0;
};

}  // namespace quorvane::desktop

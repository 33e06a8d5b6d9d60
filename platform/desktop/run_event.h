#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorvane::desktop {

// Run events, delivered one at a time on the main thread to the one handler given to
// Application::run. The handler receives the event by reference; the ways to hold something
// back (prevent_exit, prevent_close) are read by the framework after the handler returns.

// The event loop is ready; the setup step has already run.
struct Ready {};

// Someone asked the application to exit. The program's own quit carries a code
// (AppHandle::request_exit); the framework's own request (the last window has closed) carries
// none. prevent_exit() keeps the application running.
class ExitRequested {
 public:
  explicit ExitRequested(std::optional<int> code) : code_(code) {}
  std::optional<int> code() const { return code_; }
  void prevent_exit() { prevented_ = true; }
  bool prevented() const { return prevented_; }

 private:
  std::optional<int> code_;
  bool prevented_ = false;
};

// The user asked to close the window with this label. prevent_close() keeps it open (the
// handler may then hide it).
class CloseRequested {
 public:
  explicit CloseRequested(std::string label) : label_(std::move(label)) {}
  const std::string& label() const { return label_; }
  void prevent_close() { prevented_ = true; }
  bool prevented() const { return prevented_; }

 private:
  std::string label_;
  bool prevented_ = false;
};

// A custom menu item was selected, in the application menu or in a status-bar icon's menu.
struct MenuEvent {
  std::string id;
};

// The application was started again while running (a second launch activates the running
// instance).
struct Reopen {
  bool has_visible_windows = false;
};

using RunEvent = std::variant<Ready, ExitRequested, CloseRequested, MenuEvent, Reopen>;

}  // namespace quorvane::desktop

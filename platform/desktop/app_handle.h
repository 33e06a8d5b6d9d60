#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/desktop/state_manager.h"
#include "platform/desktop/tray.h"
#include "platform/desktop/window.h"

namespace quorvane::desktop {

// The running application as the program sees it. Copies of the shared_ptr may be kept by any
// thread for the whole run (the poller, banner clicks); every member may be called from any
// thread unless said otherwise. Free of GTK types, so tests use FakeAppHandle
// (platform/desktop/fake_app_handle.h).
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The window with this label ("main"), or null when there is none (not created yet, or
  // destroyed).
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;

  // Sends an event to every listener of the page in every window (the page listens through the
  // framework's listen command). The payload is any JSON value. A failure means the event could
  // not be queued; delivery to the page is not awaited.
  virtual Status emit(std::string_view event, const nlohmann::json& payload) = 0;

  // Asks the application to exit with this code. The run-event handler sees
  // ExitRequested{code}; unless it is held back, the process ends with the code.
  virtual void request_exit(int code) = 0;

  // Status-bar icons, registered by id. create_tray fails when the icon cannot be built or an
  // icon with the same id is already registered. remove_tray answers whether one was removed.
  virtual Result<std::shared_ptr<Tray>> create_tray(const TrayOptions& options) = 0;
  virtual std::shared_ptr<Tray> find_tray(std::string_view id) = 0;
  virtual bool remove_tray(std::string_view id) = 0;

  // Runs the task on the main thread later (in order of posting).
  virtual void run_on_main(std::function<void()> task) = 0;
  // Runs the task on the main thread and waits for it; on the main thread it runs at once.
  // The main thread must never wait on a thread that calls this.
  virtual void run_on_main_and_wait(std::function<void()> task) = 0;

  // Application name ("Quorvane") and version, from the application context.
  virtual std::string name() const = 0;
  virtual std::string version() const = 0;
  // The default window icon of the application context, if it has one.
  virtual std::optional<RgbaImage> default_window_icon() const = 0;

  // Values managed for the whole run (AppState). Safe from any thread.
  virtual StateManager& state() = 0;
};

}  // namespace quorvane::desktop

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/desktop/app_context.h"
#include "platform/desktop/app_handle.h"
#include "platform/desktop/bridge/command_call.h"
#include "platform/desktop/run_event.h"

namespace quorvane::desktop {

// Options of the window that the setup step opens.
struct WindowOptions {
  std::string label;
  std::string title;
  int width = 800;  // inner size in logical pixels
  int height = 600;
  bool resizable = true;
  std::string path = "/";  // page on the interface scheme
  // Decides every navigation of the window's web view (the address text); false refuses it.
  std::function<bool(const std::string& url)> allow_navigation;
};

// One item of the application menu.
struct MenuItem {
  enum class Kind {
    custom,  // reaches the run-event handler as MenuEvent{id}
    separator,
    about,
    hide,
    hide_others,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    minimize,
    close_window,
  };
  Kind kind = Kind::custom;
  std::string id;           // custom only
  std::string text;         // custom only; predefined items carry their own text
  std::string accelerator;  // custom only, e.g. "CmdOrCtrl+Q"
  bool enabled = true;
};

struct Submenu {
  std::string title;
  std::vector<MenuItem> items;
  bool enabled = true;
};

// The part of AppHandle that only the setup step needs (main thread only).
class SetupHandle {
 public:
  virtual ~SetupHandle() = default;
  virtual AppHandle& app() = 0;
  virtual std::shared_ptr<AppHandle> shared_app() = 0;
  // Sets the application menu (shown in every window of the application).
  virtual Status set_menu(const std::vector<Submenu>& menu) = 0;
  // Creates a window, loads its page and shows it. Fails with the framework's error.
  virtual Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) = 0;
};

using SetupStep = std::function<Status(SetupHandle&)>;
using RunEventHandler = std::function<void(AppHandle&, RunEvent&)>;

// Builds and runs the application: register everything, then run() on the main thread.
class Application {
 public:
  virtual ~Application() = default;
  virtual StateManager& state() = 0;
  virtual void on_command(CommandHandler handler) = 0;
  virtual void on_setup(SetupStep step) = 0;
  // Enters the event loop; returns only with the exit code once the application has exited.
  // A failing setup step ends the run (the report names its error).
  virtual int run(RunEventHandler handler) = 0;
};

// Sets what the toolkit and WebKit's helper processes read from the environment (rendering
// switches, the web view's font configuration), then starts the toolkit, which changes the
// environment too (it takes the start-up notification's identifier out of it). Call first,
// before any other thread exists: setenv and unsetenv are not safe beside another thread.
void prepare_environment();

// The GTK/WebKitGTK application for this context. Fails when the application cannot be built.
Result<std::unique_ptr<Application>> build_application(const AppContext& context);

}  // namespace quorvane::desktop

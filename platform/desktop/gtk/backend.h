// Declarations shared by the files of the GTK 3 + WebKitGTK backend; nothing outside the backend
// includes this header. Every GTK and WebKit call happens on the main thread; other threads reach
// it through the main-thread queue.

#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/desktop/application.h"
#include "platform/desktop/automation/automation_commands.h"
#include "platform/desktop/bridge/command_bridge.h"
#include "platform/desktop/bridge/reply_server.h"
#include "platform/desktop/main_thread_queue.h"
#include "platform/desktop/rendering_settings.h"

namespace quorvane::desktop::gtk {

inline constexpr const char* kGone = "The window no longer exists.";
inline constexpr const char* kEnded = "The application has ended.";

class GtkApp;

class GtkWindowHandle : public Window {
 public:
  GtkWindowHandle(std::weak_ptr<GtkApp> app, std::string label)
      : app_(std::move(app)), label_(std::move(label)) {}
  std::string label() const override { return label_; }
  Status show() override;
  Status hide() override;
  Status unminimize() override;
  Status set_focus() override;
  Result<bool> is_visible() override;
  Result<bool> is_focused() override;

 private:
  template <typename T, typename F>
  Result<T> on_window(F&& action);
  std::weak_ptr<GtkApp> app_;
  std::string label_;
};

class GtkTrayHandle : public Tray {
 public:
  explicit GtkTrayHandle(std::string id) : id_(std::move(id)) {}
  std::string id() const override { return id_; }

 private:
  std::string id_;
};

struct WindowRecord {
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  std::function<bool(const std::string&)> allow_navigation;
  bool iconified = false;
  std::shared_ptr<GtkWindowHandle> handle;
};

// One call from the page waiting for its answer, with what answering it needs. The JavaScript
// value of an answer must be made in the JavaScriptCore context WebKit made the call's message
// in, and only while WebKit still uses that context. WebKit serialises a reply with its own
// context's string tables: the strings of a value from any other context (one of ours, or one
// WebKit has let go) are entered there and later freed by their own context, leaving freed
// memory in WebKit's tables. WebKit lets a context go after ten idle seconds.
struct PendingCall {
  WebKitScriptMessageReply* reply = nullptr;  // one reference each, given up by the answer
  JSCContext* message_context = nullptr;
  std::chrono::steady_clock::time_point arrived;
  std::string window_label;
};

struct TrayRecord {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  std::string icon_dir;
  std::shared_ptr<GtkTrayHandle> handle;
};

// The running application. Its members are defined by concern: the run loop in app.cpp, the
// schemes in web_context.cpp, the bridge wiring in bridge.cpp, answers in answers.cpp, windows in
// windows.cpp, the application menu in app_menu.cpp, status-bar icons in status_icons.cpp and
// everything only a test build does in test_build.cpp.
class GtkApp : public AppHandle, public SetupHandle, public std::enable_shared_from_this<GtkApp> {
 public:
  // The toolkit must have started (gtk_init_check) before.
  GtkApp(const AppContext& context, Rendering rendering);

  // --- Application (through the runner) ---
  void set_command_handler(CommandHandler handler) {
    bridge_.set_command_handler(std::move(handler));
  }
  void set_setup(SetupStep step) { setup_ = std::move(step); }
  int run(RunEventHandler handler);

  // --- AppHandle ---
  std::shared_ptr<Window> window(std::string_view label) override {
    std::shared_ptr<Window> found;
    queue_.post_and_wait([&] {
      auto it = windows_.find(std::string(label));
      if (it != windows_.end()) found = it->second.handle;
    });
    return found;
  }
  Status emit(std::string_view event, const nlohmann::json& payload) override;
  void request_exit(int code) override {
    queue_.post([self = shared_from_this(), code] { self->exit_requested(code); });
  }
  Result<std::shared_ptr<Tray>> create_tray(const TrayOptions& options) override;
  std::shared_ptr<Tray> find_tray(std::string_view id) override {
    std::shared_ptr<Tray> found;
    queue_.post_and_wait([&] {
      auto it = trays_.find(std::string(id));
      if (it != trays_.end()) found = it->second.handle;
    });
    return found;
  }
  bool remove_tray(std::string_view id) override {
    bool removed = false;
    queue_.post_and_wait([&] { removed = remove_tray_now(std::string(id)); });
    return removed;
  }
  void run_on_main(std::function<void()> task) override { queue_.post(std::move(task)); }
  void run_on_main_and_wait(std::function<void()> task) override {
    queue_.post_and_wait(std::move(task));
  }
  std::string name() const override { return context_.name; }
  std::string version() const override { return context_.version; }
  std::optional<RgbaImage> default_window_icon() const override {
    return context_.default_window_icon;
  }
  StateManager& state() override { return state_; }

  // --- SetupHandle ---
  AppHandle& app() override { return *this; }
  std::shared_ptr<AppHandle> shared_app() override { return shared_from_this(); }
  Status set_menu(const std::vector<Submenu>& menu) override;
  Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) override;

  // --- main thread, for the window handles ---
  MainThreadQueue& queue() { return queue_; }
  WindowRecord* record(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : &it->second;
  }
  CommandBridge& bridge() { return bridge_; }

  // Test builds only: what the tests read through the automation commands.
  void count_print_request() { ++counts_.print_requests; }
  void count_refused_download() { ++counts_.downloads_refused; }
  AutomationCounts automation_counts() const { return counts_; }

 private:
  void wake_main() {
    // Keep the app alive until the idle callback ran.
    auto* self = new std::weak_ptr<GtkApp>(weak_from_this());
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* weak = static_cast<std::weak_ptr<GtkApp>*>(data);
          if (auto app = weak->lock()) app->queue_.drain();
          return G_SOURCE_REMOVE;
        },
        self, [](gpointer data) { delete static_cast<std::weak_ptr<GtkApp>*>(data); });
  }

  void dispatch(RunEvent& event) {
    if (run_handler_) run_handler_(*this, event);
  }

  // app.cpp
  void activated();
  void exit_requested(std::optional<int> code);
  // web_context.cpp
  WebKitWebContext* web_context();
  void serve_interface(WebKitURISchemeRequest* request);
  // bridge.cpp
  void deliver_event(const std::optional<std::string>& target, const std::string& event,
                     const nlohmann::json& payload);
  void deliver_event_text(const std::optional<std::string>& target, const std::string& event,
                          const std::string& payload_json);
  void on_script_message(WindowRecord& record, JSCValue* value, WebKitScriptMessageReply* reply);
  // answers.cpp (on the main thread)
  void answer(const PendingCall& call, CommandAnswer answer);
  Result<std::string> offer_bytes(std::shared_ptr<AnswerBytes> bytes);
  // status_icons.cpp
  bool remove_tray_now(const std::string& id);
  // app_menu.cpp
  void menu_action(const std::string& action, GVariant* parameter);
  WebKitWebView* focused_view();
  // windows.cpp: the steps of create_window
  void add_bridge(WindowRecord& record);
  void add_web_view(WindowRecord& record);
  void filter_navigation(WindowRecord& record);
  void add_toplevel(WindowRecord& record, const WindowOptions& options);
  // test_build.cpp: what a test build adds (nothing in the product)
  void prepare_window_for_tests(WindowRecord& record);
  void allow_automation();

  static void on_activate(GApplication*, gpointer data) { static_cast<GtkApp*>(data)->activated(); }

  AppContext context_;
  Rendering rendering_;  // chosen once, before the toolkit started
  StateManager state_;
  MainThreadQueue queue_;
  CommandBridge bridge_;
  std::string script_;
  std::string script_digest_;
  SetupStep setup_;
  RunEventHandler run_handler_;
  GtkApplication* gtk_app_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  std::unique_ptr<ReplyServer> reply_server_;  // started by the first large answer
  bool automation_ = false;
  bool activated_once_ = false;
  bool quitting_ = false;
  int exit_code_ = 0;
  AutomationCounts counts_;  // main thread; counted in test builds only
  std::map<std::string, WindowRecord> windows_;
  std::map<std::string, TrayRecord> trays_;
};

// test_build.cpp: whether WebKit's WebDriver started this process (always false in the product),
// and the automation commands a test build carries.
bool started_for_automation();
void add_test_build_commands(const std::shared_ptr<GtkApp>& app);

}  // namespace quorvane::desktop::gtk

// The GTK 3 + WebKitGTK backend of the desktop layer. Every GTK and WebKit call happens on the
// main thread; other threads reach it through the main-thread queue.

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/application.h"
#include "platform/desktop/asset_table.h"
#include "platform/desktop/bridge_script.h"
#include "platform/desktop/command_arguments.h"
#include "platform/desktop/command_bridge.h"
#include "platform/desktop/content_security_policy.h"
#include "platform/desktop/main_thread_queue.h"
#include "platform/desktop/menu_accelerator.h"
#include "platform/desktop/predefined_menu.h"
#include "platform/desktop/rendering_settings.h"
#include "platform/desktop/reply_server.h"
#include "platform/desktop/schemes.h"

namespace quorvane::desktop {

namespace {

// Runs the desktop application on GTK and WebKitGTK, from the start checks to the exit code.
// build_application validates the context and the display and wraps a GtkApp; run enters the main
// loop, whose first activation creates the web context, runs the setup step and dispatches Ready.
// Pages come from embedded assets, call in through on_script_message and the command bridge, and
// receive replies from answer and events as evaluated JavaScript. Windows and trays live in maps
// used on the main thread, which other threads reach through queue_. Run events go to the handler
// by reference, so it can prevent a close or an exit.
constexpr const char* kGone = "The window no longer exists.";
// Reported when the application object is gone or the queue did not run the task. kGone, in
// contrast, means that the application answered but has no window under the label.
constexpr const char* kEnded = "The application has ended.";

struct GObjectDeleter {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

class GtkApp;

// Names a window by its label and holds the application weakly, so keeping a handle extends the
// life of neither. Calls on a handle whose window was closed return a failure instead of touching
// a dead widget.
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
  // Runs the action on the main thread with the record of this window and returns its result, or a
  // failure if the application or the window is gone.
  template <typename T, typename F>
  Result<T> on_window(F&& action);
  std::weak_ptr<GtkApp> app_;
  std::string label_;
};

// Carries nothing but the id, so a handle stays harmless after its icon is removed; the indicator
// and the menu belong to the TrayRecord.
class GtkTrayHandle : public Tray {
 public:
  explicit GtkTrayHandle(std::string id) : id_(std::move(id)) {}
  std::string id() const override { return id_; }

 private:
  std::string id_;
};

// State of one open window, stored in windows_ under its label. Signal handlers hold the address
// of the record, so it must stay in its map entry until the destroy handler erases it.
struct WindowRecord {
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // An owned reference, released by the destroy handler. The window and the view are not released
  // there, since GTK manages them as widgets.
  WebKitUserContentManager* content = nullptr;
  // When empty, navigation is not restricted by address.
  std::function<bool(const std::string&)> allow_navigation;
  // Mirrors the last window-state-event, because GTK's own visible flag stays set while a window
  // is minimized.
  bool iconified = false;
  std::shared_ptr<GtkWindowHandle> handle;
};

// Holds what one status-bar icon owns: references to the indicator and the menu, and a directory
// on disk. The struct frees none of it by itself; remove_tray_now does so before it erases the
// entry.
struct TrayRecord {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  // Temporary directory with the icon's PNG file, or empty when the icon was created without a
  // usable image and there is nothing to delete.
  std::string icon_dir;
  std::shared_ptr<GtkTrayHandle> handle;
};

// The id of a custom menu item travels as the action's string target.
constexpr const char* kCustomAction = "custom";

// Must be owned by a shared_ptr, since shared_from_this and weak_from_this supply the pointers
// that handles, idle callbacks and command responders carry. The maps have no lock of their own;
// code on other threads has to go through queue_.
class GtkApp : public AppHandle, public SetupHandle, public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(const AppContext& context, Rendering rendering)
      : context_(context),
        rendering_(rendering),
        queue_([this] { wake_main(); }),
        bridge_(new_bridge_key(), context.capabilities,
                [this](const std::optional<std::string>& target, const std::string& event,
                       const nlohmann::json& payload) { deliver_event(target, event, payload); }) {
    // The script is built once from the key of this bridge and is injected unchanged into each
    // window.
    script_ = bridge_script(bridge_.key());
    // Computed from the same text that is injected. The digest goes into the index page's policy,
    // so changing script_ after this line would leave the two out of step.
    script_digest_ = sha256_source(script_);
  }

  ~GtkApp() override {
    // The context is created by the first answer, so it is still null if no command was ever
    // answered.
    if (reply_context_) g_object_unref(reply_context_);
  }

  // --- Application (through the runner) ---
  void set_command_handler(CommandHandler handler) {
    bridge_.set_command_handler(std::move(handler));
  }
  void set_setup(SetupStep step) { setup_ = std::move(step); }
  int run(RunEventHandler handler);

  // --- AppHandle ---
  std::shared_ptr<Window> window(std::string_view label) override {
    std::shared_ptr<Window> found;
    // The lookup runs on the main thread because windows_ is changed there without a lock. The
    // result stays null for an unknown label and also when the task does not run.
    queue_.post_and_wait([&] {
      auto it = windows_.find(std::string(label));
      if (it != windows_.end()) found = it->second.handle;
    });
    return found;
  }
  Status emit(std::string_view event, const nlohmann::json& payload) override;
  void request_exit(int code) override {
    // Returns without waiting for the decision. The captured shared pointer keeps the application
    // alive until the task has run, and exit_requested may still be prevented by the run-event
    // handler.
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
    // The result stays false if the id is unknown or the task does not run, so false does not tell
    // the two apart.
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
  // Main thread only. The pointer is valid until the window is destroyed and must not be kept
  // beyond that; null means that no window has this label.
  WindowRecord* record(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : &it->second;
  }
  CommandBridge& bridge() { return bridge_; }

  void add_extra_command(std::string name, CommandHandler command) {
    bridge_.add_extra_command(std::move(name), std::move(command));
  }

  void count_print_request() { ++print_requests_; }
  int print_requests() const { return print_requests_; }

 private:
  // The queue calls this, through the callback given in the constructor, to have its tasks drained
  // by the main loop. GLib allows idle sources to be added from any thread, so callers need not be
  // on the main one.
  void wake_main() {
    // Keep the app alive until the idle callback ran.
    auto* self = new std::weak_ptr<GtkApp>(weak_from_this());
    // Idle sources normally run at priority 200; G_PRIORITY_DEFAULT is 0, and lower numbers go
    // first, so queued tasks are not starved by redraws. The source owns the heap-allocated weak
    // pointer and frees it through the destroy callback.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* weak = static_cast<std::weak_ptr<GtkApp>*>(data);
          // The locked pointer holds the application for the length of the drain. If it was
          // destroyed before the callback ran, there is nothing to do.
          if (auto app = weak->lock()) app->queue_.drain();
          return G_SOURCE_REMOVE;
        },
        self, [](gpointer data) { delete static_cast<std::weak_ptr<GtkApp>*>(data); });
  }

  // Takes a reference because the handler may mark the event as prevented and the caller reads
  // that back from the same object. Without a handler nothing is prevented.
  void dispatch(RunEvent& event) {
    if (run_handler_) run_handler_(*this, event);
  }

  void activated();
  void exit_requested(std::optional<int> code);
  WebKitWebContext* web_context();
  void serve_interface(WebKitURISchemeRequest* request);
  void deliver_event(const std::optional<std::string>& target, const std::string& event,
                     const nlohmann::json& payload);
  void deliver_event_text(const std::optional<std::string>& target, const std::string& event,
                          const std::string& payload_json);
  void on_script_message(WindowRecord& record, JSCValue* value, WebKitScriptMessageReply* reply);
  void answer(WebKitScriptMessageReply* reply, CommandAnswer answer);
  Result<std::string> offer_bytes(std::string bytes);
  bool remove_tray_now(const std::string& id);
  void menu_action(const std::string& action, GVariant* parameter);
  WebKitWebView* focused_view();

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
  // Null until run() creates it, which is how set_menu can tell that the application is not
  // running yet.
  GtkApplication* gtk_app_ = nullptr;
  // Set by the first call of web_context(), so that schemes and signal handlers are registered
  // once.
  WebKitWebContext* web_context_ = nullptr;
  JSCContext* reply_context_ = nullptr;
  std::unique_ptr<ReplyServer> reply_server_;  // started by the first large answer
  // Set in run() before the loop starts, because both the web context and each new view depend on
  // it.
  bool automation_ = false;
  // Separates the first activation, which sets the application up, from later ones, which are
  // reported as Reopen.
  bool activated_once_ = false;
  // Once set, further exit requests are ignored, so the handler is not asked again and exit_code_
  // keeps its value.
  bool quitting_ = false;
  int exit_code_ = 0;
  int print_requests_ = 0;  // main thread; counted in test builds only
  // A std::map rather than a vector because signal handlers keep pointers to the records, and map
  // entries do not move when others come or go.
  std::map<std::string, WindowRecord> windows_;
  std::map<std::string, TrayRecord> trays_;
  std::vector<std::string> custom_accels_;
};

// --- window handle -----------------------------------------------------------------------

template <typename T, typename F>
Result<T> GtkWindowHandle::on_window(F&& action) {
  auto app = app_.lock();
  // No application object means no queue either, so the call ends here without trying to reach the
  // main thread.
  if (!app) return Failure{kEnded};
  std::optional<Result<T>> result;
  // The lambda writes to locals by reference and so relies on post_and_wait not returning while
  // the task is still running.
  bool ran = app->queue().post_and_wait([&] {
    WindowRecord* record = app->record(label_);
    // Checked on the main thread, directly before the action, so that the window cannot be
    // destroyed between the check and its use.
    if (!record || !record->window) {
      result.emplace(Failure{kGone});
      return;
    }
    result.emplace(action(*record));
  });
  if (!ran || !result) return Failure{kEnded};
  return std::move(*result);
}

Status GtkWindowHandle::show() {
  // The returned bool has no meaning beyond giving on_window a value type; the caller sees success
  // or the error text.
  auto done = on_window<bool>([](WindowRecord& r) {
    gtk_widget_show(r.window);
    return true;
  });
  if (!done.ok()) return Failure{done.error()};
  return {};
}

Status GtkWindowHandle::hide() {
  auto done = on_window<bool>([](WindowRecord& r) {
    gtk_widget_hide(r.window);
    return true;
  });
  if (!done.ok()) return Failure{done.error()};
  return {};
}

Status GtkWindowHandle::unminimize() {
  auto done = on_window<bool>([](WindowRecord& r) {
    // Changes the window itself, not the iconified flag, which follows when GTK reports the new
    // state.
    gtk_window_deiconify(GTK_WINDOW(r.window));
    return true;
  });
  if (!done.ok()) return Failure{done.error()};
  return {};
}

Status GtkWindowHandle::set_focus() {
  auto done = on_window<bool>([](WindowRecord& r) {
    gtk_window_present(GTK_WINDOW(r.window));
    // Without this the window would be active while the keyboard focus could rest elsewhere in it;
    // the page gets key presses once the view has the focus.
    gtk_widget_grab_focus(GTK_WIDGET(r.view));
    return true;
  });
  if (!done.ok()) return Failure{done.error()};
  return {};
}

Result<bool> GtkWindowHandle::is_visible() {
  // Both parts are needed: a hidden window fails the first, a minimized one passes it and fails
  // the second.
  return on_window<bool>(
      [](WindowRecord& r) { return gtk_widget_get_visible(r.window) && !r.iconified; });
}

Result<bool> GtkWindowHandle::is_focused() {
  return on_window<bool>([](WindowRecord& r) {
    // Requires the window to be shown as well as active, so a window that was just hidden does not
    // count as focused.
    return gtk_widget_get_visible(r.window) && gtk_window_is_active(GTK_WINDOW(r.window));
  });
}

// --- run loop and run events -------------------------------------------------------------

bool started_for_automation() {
#ifdef QUORVANE_TEST_BUILD
  // Only a test build looks at how it was started: WebKitWebDriver passes "--automation".
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // The kernel lists the arguments separated by NUL bytes, which is why the file is read whole and
  // in binary instead of line by line.
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < all.size()) {
    auto end = all.find('\0', start);
    // The last argument may lack its NUL; it then reaches to the end of the text.
    if (end == std::string::npos) end = all.size();
    // Compares a whole argument. For "app", NUL, "--automation", NUL, the first pass compares
    // positions 0 to 2, start becomes 4, and the 12 characters from there match. An argument that
    // merely begins with the same word does not.
    if (all.compare(start, end - start, "--automation") == 0) return true;
    start = end + 1;
  }
#endif
  return false;
}

// Blocks until the application ends. The handler, the main thread's id and the automation flag are
// set before the loop starts, because the first activation already relies on them.
int GtkApp::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  queue_.set_main_thread(std::this_thread::get_id());
  automation_ = started_for_automation();
  gtk_app_ = gtk_application_new(context_.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(gtk_app_, "activate", G_CALLBACK(on_activate), this);
  GError* error = nullptr;
  // Registering explicitly makes a failure visible here, where there is a fallback. If another
  // instance already owns the identifier, registration succeeds and running merely activates that
  // instance, which then sees a repeated activation.
  if (!g_application_register(G_APPLICATION(gtk_app_), nullptr, &error)) {
    // No session bus: run on as a single unregistered instance rather than not at all.
    std::fprintf(stderr, "Quorvane: running without single-instance check: %s\n",
                 error ? error->message : "unknown error");
    g_clear_error(&error);
    g_object_unref(gtk_app_);
    // A new object takes the place of the failed one, so the signal has to be connected again. The
    // non-unique flag makes GLib skip the search for a running instance.
    gtk_app_ = gtk_application_new(context_.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
    g_signal_connect(gtk_app_, "activate", G_CALLBACK(on_activate), this);
  }
  int status = g_application_run(G_APPLICATION(gtk_app_), 0, nullptr);
  // The loop has ended, so no idle callback will drain the queue any more; closing it follows
  // directly, before the exit code is returned.
  queue_.close();
  // A failure reported by GLib takes precedence over the code that the program asked for.
  if (status != 0) return status;
  return exit_code_;
}

// GApplication emits this for the first start and again when the program is launched a second time
// while running. Setup must happen once, so repeated calls merely report Reopen.
void GtkApp::activated() {
  if (activated_once_) {
    bool visible = false;
    for (auto& [label, record] : windows_) {
      // A minimized window does not count: with a single window that is minimized, the handler
      // gets false and can decide to bring it back.
      if (record.window && gtk_widget_get_visible(record.window) && !record.iconified) {
        visible = true;
      }
    }
    RunEvent event = Reopen{visible};
    dispatch(event);
    return;
  }
  activated_once_ = true;
  // The program decides when to end (run events), not the last window's closing.
  g_application_hold(G_APPLICATION(gtk_app_));
  // Created before the setup step, so that the schemes are registered by the time setup opens its
  // first window.
  web_context();
  if (setup_) {
    Status status = setup_(*this);
    if (!status.ok()) {
      std::fprintf(stderr, "Quorvane: the application could not be set up: %s\n",
                   status.error().c_str());
      exit_code_ = 1;
      // Marks the exit as settled, so exit requests that arrive later do not ask the handler or
      // overwrite the code 1.
      quitting_ = true;
      g_application_quit(G_APPLICATION(gtk_app_));
      return;
    }
  }
  RunEvent ready = Ready{};
  dispatch(ready);
}

// Asks the run-event handler first and quits unless it prevents the exit. A prevented request
// leaves no trace, so a later one is asked anew. The code is absent when the last window closed
// and then counts as 0.
void GtkApp::exit_requested(std::optional<int> code) {
  if (quitting_) return;
  RunEvent event = ExitRequested{code};
  dispatch(event);
  if (std::get<ExitRequested>(event).prevented()) return;
  quitting_ = true;
  exit_code_ = code.value_or(0);
  g_application_quit(G_APPLICATION(gtk_app_));
}

// --- schemes -----------------------------------------------------------------------------

WebKitWebContext* GtkApp::web_context() {
  // Repeated calls return the stored context; running the rest again would register the schemes
  // and connect the handlers twice.
  if (web_context_) return web_context_;
  web_context_ = webkit_web_context_get_default();
  // One page of our own: no back-forward cache and small memory caches.
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The application is passed as a plain pointer without a destroy callback, so the registration
  // does not own it or keep it alive.
  webkit_web_context_register_uri_scheme(
      web_context_, std::string(kInterfaceScheme).c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        static_cast<GtkApp*>(data)->serve_interface(request);
      },
      this, nullptr);
  webkit_web_context_register_uri_scheme(
      web_context_, std::string(kAssetScheme).c_str(),
      [](WebKitURISchemeRequest* request, gpointer) {
        // The scheme exists so that its origin is ours; this program serves no local files.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
      },
      nullptr, nullptr);
  auto* security = webkit_web_context_get_security_manager(web_context_);
  // Registering a scheme as secure keeps its pages from being treated as insecure content, and the
  // CORS flag lets requests to it take part in cross-origin checks.
  for (auto scheme : {kInterfaceScheme, kAssetScheme}) {
    std::string name(scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
  }
  // Files are written only by save_download: a download the web view starts by itself (an
  // attachment, a link with "download") is cancelled before it has a destination.
  g_signal_connect(web_context_, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     // The destination is asked for in a later signal, so the refusal is connected
                     // there too. TRUE ends that signal's emission, so no default handler picks a
                     // file.
                     g_signal_connect(download, "decide-destination",
                                      G_CALLBACK(+[](WebKitDownload* download, gchar*, gpointer) {
                                        webkit_download_cancel(download);
                                        return TRUE;
                                      }),
                                      nullptr);
                     webkit_download_cancel(download);
                   }),
                   nullptr);
  if (automation_) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    // WebKit emits this when a driver opens a session. The session has to be described and given a
    // view before the driver can work with pages.
    g_signal_connect(
        web_context_, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
          auto* self = static_cast<GtkApp*>(data);
          WebKitApplicationInfo* info = webkit_application_info_new();
          webkit_application_info_set_name(info, self->context_.name.c_str());
          webkit_automation_session_set_application_info(session, info);
          webkit_application_info_unref(info);
          g_signal_connect(session, "create-web-view",
                           G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> GtkWidget* {
                             auto* app = static_cast<GtkApp*>(data);
                             auto* main = app->record("main");
                             // The driver gets the existing main window instead of a new one.
                             // WebKit accepts it because the view was constructed as controlled by
                             // automation; null means that there is no such window.
                             return main ? GTK_WIDGET(main->view) : nullptr;
                           }),
                           self);
        }),
        this);
  }
  return web_context_;
}

// Answers one request for the interface scheme: finds the embedded asset, unpacks it, adds the
// headers and hands WebKit a stream. A missing asset and one that cannot be unpacked share a
// single error path.
void GtkApp::serve_interface(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const EmbeddedAsset* asset = resolve_asset(context_.assets, path ? path : "");
  Result<std::string> bytes =
      asset ? decompress_asset(*asset) : Result<std::string>(Failure{"Not found"});
  if (!bytes.ok()) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, bytes.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Allocated on the heap because WebKit may read the stream after this method has returned. The
  // GBytes below takes ownership and deletes the string when its last reference goes.
  auto* body = new std::string(std::move(*bytes));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(asset->content_type).c_str());
  if (asset->key == "/index.html") {
    // Fresh nonces are drawn for each request, and the page and its policy are produced together
    // so that they agree. The body must be replaced before the GBytes is made, which records the
    // string's address and length.
    ServedIndexPage page = serve_index_page(*body, context_.content_security_policy, script_digest_,
                                            random_nonce(), random_nonce());
    *body = std::move(page.html);
    soup_message_headers_append(headers, "Content-Security-Policy", page.policy.c_str());
    // A stored copy would bring back old nonces, so the index page is not to be kept.
    soup_message_headers_append(headers, "Cache-Control", "no-store");
  }
  GBytes* gbytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(gbytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The header map carries the type for WebKit's checks; the setter for the MIME type WebKit
  // decides on (it would otherwise guess from the URL, and "/" guesses wrong).
  webkit_uri_scheme_response_set_content_type(response, std::string(asset->content_type).c_str());
  // WebKit takes over the headers here, which is why they are not released below with the other
  // objects.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The references held by this method are dropped; WebKit keeps what it needs until the body has
  // been read.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(gbytes);
}

// --- events ------------------------------------------------------------------------------

Status GtkApp::emit(std::string_view event, const nlohmann::json& payload) {
  if (!is_valid_event_name(event)) return Failure{"The event name is not valid."};
  std::string text = payload.dump();
  std::string name(event);
  if (queue_.on_main_thread()) {
    deliver_event_text(std::nullopt, name, text);
  } else {
    // The task owns copies of the name and the text and a shared pointer to the application, since
    // the caller's arguments may be gone when it runs.
    auto self = shared_from_this();
    queue_.post([self, name, text = std::move(text)] {
      self->deliver_event_text(std::nullopt, name, text);
    });
  }
  return {};
}

void GtkApp::deliver_event(const std::optional<std::string>& target, const std::string& event,
                           const nlohmann::json& payload) {
  deliver_event_text(target, event, payload.dump());
}

// Main thread only. Without a target each window is considered; a target limits delivery to the
// window with that label, and an unknown label delivers to nobody.
void GtkApp::deliver_event_text(const std::optional<std::string>& target, const std::string& event,
                                const std::string& payload_json) {
  for (auto& [label, record] : windows_) {
    if (target && *target != label) continue;
    auto ids = bridge_.listeners(label, event);
    // A page that does not listen for the event costs no script evaluation.
    if (ids.empty() || !record.view) continue;
    // Serializing the name as JSON yields a quoted and escaped JavaScript string: saved becomes
    // "saved" with its quotes. The payload is already JSON text and goes in as it is.
    std::string script = event_dispatch_script(nlohmann::json(event).dump(), payload_json, ids);
    webkit_web_view_evaluate_javascript(record.view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

// --- command bridge ----------------------------------------------------------------------

bool shows_app_origin(WebKitWebView* view) {
  // Null before the view has loaded anything, and that counts as foreign.
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  // Scheme and host must match exactly, with no user name in front and no port behind; GLib
  // reports a missing port as -1. An address of the right host with ":80" added is therefore not
  // ours.
  bool ours = scheme && host && kInterfaceScheme == scheme && kInterfaceHost == host &&
              !g_uri_get_userinfo(parsed) && g_uri_get_port(parsed) == -1;
  g_uri_unref(parsed);
  return ours;
}

// Turns a page's message into a bridge call. The caller's label and origin are taken from the
// window and its view, not from the message, so a page cannot claim to be another.
void GtkApp::on_script_message(WindowRecord& record, JSCValue* value,
                               WebKitScriptMessageReply* reply) {
  Caller caller{record.label, shows_app_origin(record.view)};
  nlohmann::json call;
  // If the value has no JSON form, no text comes back and call stays JSON null, which goes on to
  // the bridge. Text that does not parse gives a discarded value instead of an exception, because
  // exceptions are switched off by the last argument.
  if (char* text = jsc_value_to_json(value, 0)) {
    call = nlohmann::json::parse(text, text + std::strlen(text), nullptr, false);
    g_free(text);
  }
  // A command may be answered long after this signal handler has returned, so the reply needs a
  // reference of its own. answer() gives it back.
  webkit_script_message_reply_ref(reply);
  std::weak_ptr<GtkApp> weak = weak_from_this();
  // May be called on any thread. On the main thread the answer goes out at once, otherwise it is
  // moved into a queued task, because the reply and the JavaScript context belong to the main
  // thread.
  CommandResponder responder([weak, reply](CommandAnswer answer) {
    auto app = weak.lock();
    if (!app) return;  // the loop has ended; the page is gone with it
    if (app->queue_.on_main_thread()) {
      app->answer(reply, std::move(answer));
      return;
    }
    app->queue_.post([weak, reply, answer = std::move(answer)]() mutable {
      if (auto app = weak.lock()) app->answer(reply, std::move(answer));
    });
  });
  if (call.is_discarded()) {
    responder.reject(refused_call_error("bridge"));
    return;
  }
  bridge_.handle(call, caller, std::move(responder));
}

// Sends one of three forms: an error text, a JSON text, or an array that points to bytes held by
// the reply server. It releases the reply at the end, so it must run once per reply.
void GtkApp::answer(WebKitScriptMessageReply* reply, CommandAnswer answer) {
  // JavaScript values need a context to be created in; one is made for the first answer and shared
  // by the later ones.
  if (!reply_context_) reply_context_ = jsc_context_new();
  if (!answer.ok) {
    webkit_script_message_reply_return_error_message(reply, answer.payload.c_str());
  } else if (answer.bytes_key.empty()) {
    // The page parses the text itself (bridge_script): one string, no structured clone.
    GBytes* bytes = g_bytes_new_static(answer.payload.data(), answer.payload.size());
    JSCValue* value = jsc_value_new_string_from_bytes(reply_context_, bytes);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    g_bytes_unref(bytes);
  } else if (Result<std::string> address = offer_bytes(std::move(answer.bytes)); !address.ok()) {
    webkit_script_message_reply_return_error_message(reply, address.error().c_str());
  } else {
    // [object JSON text, key, address of the bytes]: the bridge script fetches them.
    JSCValue* value =
        jsc_value_new_array(reply_context_, G_TYPE_STRING, answer.payload.c_str(), G_TYPE_STRING,
                            answer.bytes_key.c_str(), G_TYPE_STRING, address->c_str(), G_TYPE_NONE);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
  webkit_script_message_reply_unref(reply);
}

// Hands large data to a local server and returns the address from which the page can fetch it.
Result<std::string> GtkApp::offer_bytes(std::string bytes) {
  // Started on first use: a session without large answers has no listening port. The server
  // runs on its own thread, so starting and serving never hold up the main loop.
  if (!reply_server_) {
    auto started =
        ReplyServer::start(std::string(kInterfaceScheme) + "://" + std::string(kInterfaceHost));
    if (!started.ok()) return Failure{"The reply could not be delivered: " + started.error()};
    reply_server_ = std::move(*started);
  }
  return reply_server_->offer(std::move(bytes));
}

// --- windows -----------------------------------------------------------------------------

Result<std::shared_ptr<Window>> GtkApp::create_window(const WindowOptions& options) {
  if (windows_.count(options.label)) {
    return Failure{"A window labelled \"" + options.label + "\" already exists."};
  }
  WebKitWebContext* context = web_context();
  // Inserted before anything is built, because the handlers below receive the address of this
  // entry. The label check above ensures that no live record is overwritten.
  WindowRecord& record = windows_[options.label];
  record.label = options.label;
  record.allow_navigation = options.allow_navigation;
  record.handle = std::make_shared<GtkWindowHandle>(weak_from_this(), options.label);

  record.content = webkit_user_content_manager_new();
  // Only our own pages get the bridge (and its key); a loopback page the filter lets through
  // gets nothing to call.
  const std::string own_pages =
      std::string(kInterfaceScheme) + "://" + std::string(kInterfaceHost) + "/*";
  // Ends with a null pointer, as WebKit expects. The test script below uses the same list and is
  // thus confined to the same pages.
  const gchar* const allow_list[] = {own_pages.c_str(), nullptr};
  // Injected at document start, so the bridge is present before the page's own scripts run, and in
  // the top frame alone, so embedded frames do not receive it.
  WebKitUserScript* script =
      webkit_user_script_new(script_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(record.content, script);
  webkit_user_script_unref(script);
  std::string signal = "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
  // The signal is connected before the handler's name is registered further down; the other order
  // would leave a gap in which a message finds no listener.
  g_signal_connect(record.content, signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer data) -> gboolean {
                     auto* record = static_cast<WindowRecord*>(data);
                     GtkApp* self = static_cast<GtkApp*>(
                         g_object_get_data(G_OBJECT(record->content), "quorvane-app"));
                     self->on_script_message(*record, value, reply);
                     return TRUE;
                   }),
                   &record);
  // Signal data has room for one pointer, which is the record, so the application travels on the
  // object itself. It is a borrowed pointer and is not freed with the object.
  g_object_set_data(G_OBJECT(record.content), "quorvane-app", this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      record.content, std::string(kBridgeHandlerName).c_str(), nullptr);
#ifdef QUORVANE_TEST_BUILD
  {
    // Wraps window.print so that each call first posts a message, which the handler below counts,
    // and then runs the original print function with the same arguments.
    const char* report_print =
        "(function () {"
        "  var handler = window.webkit.messageHandlers.quorvanePrint;"
        "  var post = handler.postMessage.bind(handler);"
        "  var print = window.print;"
        "  window.print = function () { post(null); return print.apply(this, arguments); };"
        "})();";
    WebKitUserScript* test_script =
        webkit_user_script_new(report_print, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(record.content, test_script);
    webkit_user_script_unref(test_script);
    g_signal_connect(record.content, "script-message-received::quorvanePrint",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer data) {
                       static_cast<GtkApp*>(data)->count_print_request();
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler(record.content, "quorvanePrint");
  }
#endif

  WebKitSettings* settings = webkit_settings_new();
  apply_rendering_settings(settings, rendering_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
#ifdef QUORVANE_TEST_BUILD
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
  // The context, the content manager and the automation flag are accepted by WebKit during
  // construction alone, so they are passed as properties here.
  record.view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", record.content,
      "settings", settings, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  // Colour channels are fractions from 0 to 1: 0x1d is 29, and 29 / 255 is about 0.114.
  GdkRGBA dark{0x0b / 255.0, 0x15 / 255.0, 0x1d / 255.0, 1.0};
  webkit_web_view_set_background_color(record.view, &dark);

  g_signal_connect(record.view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) -> gboolean {
                     auto* record = static_cast<WindowRecord*>(data);
                     // Decisions about responses are left to WebKit, which applies its default on
                     // FALSE.
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                         type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       return FALSE;
                     }
                     auto* action = webkit_navigation_policy_decision_get_navigation_action(
                         WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const char* uri =
                         webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     // Three conditions must hold: a navigation within this view, an address, and
                     // the consent of the window's filter if it has one. New-window actions fail
                     // the first and are ignored.
                     bool allowed = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
                                    (!record->allow_navigation || record->allow_navigation(uri));
                     if (allowed) {
                       webkit_policy_decision_use(decision);
                     } else {
                       webkit_policy_decision_ignore(decision);
                     }
                     // The decision was made above by use or ignore, so the signal must not travel
                     // on to another handler.
                     return TRUE;
                   }),
                   &record);
  // window.open and target=_blank never reach decide-policy as navigations: refuse them here.
  g_signal_connect(record.view, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
#ifdef QUORVANE_TEST_BUILD
  // No modal print dialog may block a test: the request is counted instead. A view under
  // WebDriver never gets here (WebKit drops window.print() for automated views), so the page's
  // call itself is reported through a message handler of test builds.
  g_signal_connect(
      record.view, "print",
      G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer data) -> gboolean {
        static_cast<GtkApp*>(data)->count_print_request();
        return TRUE;
      }),
      this);
#endif
  g_signal_connect(record.view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     // At this point the new page has replaced the old one. Acting at the start of
                     // the load would silence a page that stays after a failed load, and acting at
                     // the end would remove listeners that the new page added while loading.
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     auto* record = static_cast<WindowRecord*>(data);
                     auto* self = static_cast<GtkApp*>(
                         g_object_get_data(G_OBJECT(record->content), "quorvane-app"));
                     self->bridge().forget_listeners(record->label);
                   }),
                   &record);

  record.window = gtk_application_window_new(gtk_app_);
  gtk_window_set_title(GTK_WINDOW(record.window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(record.window), options.width, options.height);
  gtk_window_set_resizable(GTK_WINDOW(record.window), options.resizable ? TRUE : FALSE);
  gtk_container_add(GTK_CONTAINER(record.window), GTK_WIDGET(record.view));
  g_object_set_data(G_OBJECT(record.window), "quorvane-app", this);

  g_signal_connect(record.window, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* record = static_cast<WindowRecord*>(data);
                     auto* self = static_cast<GtkApp*>(
                         g_object_get_data(G_OBJECT(record->window), "quorvane-app"));
                     RunEvent event = CloseRequested{record->label};
                     self->dispatch(event);
                     // TRUE keeps the window, because GTK's default handling of the event is to
                     // destroy it. With FALSE that goes ahead and leads to the "destroy" handler.
                     return std::get<CloseRequested>(event).prevented() ? TRUE : FALSE;
                   }),
                   &record);
  g_signal_connect(record.window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* state, gpointer data) {
                     auto* record = static_cast<WindowRecord*>(data);
                     record->iconified =
                         (state->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                     // The state is just recorded; FALSE lets GTK process the event as usual.
                     return FALSE;
                   }),
                   &record);
  g_signal_connect(record.window, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     auto* self =
                         static_cast<GtkApp*>(g_object_get_data(G_OBJECT(widget), "quorvane-app"));
                     // The handler works with its own copy of the label: the heap string is freed
                     // on the next line, and the record that also holds the label is erased below.
                     std::string label = *static_cast<std::string*>(data);
                     delete static_cast<std::string*>(data);
                     auto it = self->windows_.find(label);
                     if (it == self->windows_.end()) return;
                     // Releases the reference from webkit_user_content_manager_new. After the
                     // erase, handles that callers still hold find no record and report that the
                     // window is gone.
                     g_object_unref(it->second.content);
                     self->windows_.erase(it);
                     if (self->windows_.empty()) {
                       // Like the last window closing anywhere: the framework's own exit
                       // request, without a code.
                       self->queue_.post([self] { self->exit_requested(std::nullopt); });
                     }
                   }),
                   new std::string(options.label));

  // Adds a slash when the path has none, so "settings" and "/settings" lead to the same address.
  // An empty path becomes "/".
  std::string uri = std::string(kInterfaceScheme) + "://" + std::string(kInterfaceHost) +
                    (options.path.starts_with("/") ? "" : "/") + options.path;
  webkit_web_view_load_uri(record.view, uri.c_str());
  gtk_widget_show_all(record.window);
  return std::shared_ptr<Window>(record.handle);
}

// --- application menu --------------------------------------------------------------------

// The toolkit's notation of a custom item's accelerator; empty when GTK cannot parse it.
std::string gtk_accelerator(const std::string& text) {
  auto accel = toolkit_accelerator(text);
  if (!accel) return "";
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(accel->c_str(), &key, &mods);
  // GTK signals a text it cannot parse with key 0. The checked text itself is returned, not the
  // parsed key, because GTK takes accelerators as text when they are set.
  return key ? *accel : "";
}

// Builds a complete menu model and installs it at the end, so an invalid item leaves the present
// menu bar in place. Shortcuts are gathered on the way and set once the bar is installed.
Status GtkApp::set_menu(const std::vector<Submenu>& menu) {
  if (!gtk_app_) return Failure{"The application is not running."};
  auto* action_map = G_ACTION_MAP(gtk_app_);
  auto add_action = [&](const char* name, const GVariantType* type) {
    // An action is shared by the items that name it and survives a second call of set_menu; adding
    // it again would replace it for no gain.
    if (g_action_map_lookup_action(action_map, name)) return;
    GSimpleAction* action = g_simple_action_new(name, type);
    g_signal_connect(action, "activate",
                     G_CALLBACK(+[](GSimpleAction* action, GVariant* parameter, gpointer data) {
                       static_cast<GtkApp*>(data)->menu_action(g_action_get_name(G_ACTION(action)),
                                                               parameter);
                     }),
                     this);
    g_action_map_add_action(action_map, G_ACTION(action));
    g_object_unref(action);
  };

  GMenu* bar = g_menu_new();
  std::vector<std::pair<std::string, std::string>> accels;
  for (const auto& submenu : menu) {
    GMenu* sub = g_menu_new();
    GMenu* section = g_menu_new();
    for (const auto& item : submenu.items) {
      if (item.kind == MenuItem::Kind::separator) {
        // GTK draws a line between sections, so a separator closes the current section and opens
        // the next: A, separator, B gives one section with A and one with B.
        g_menu_append_section(sub, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
        section = g_menu_new();
        continue;
      }
      GMenuItem* entry = nullptr;
      if (item.kind == MenuItem::Kind::custom) {
        std::string accel = item.accelerator.empty() ? "" : gtk_accelerator(item.accelerator);
        // A custom item needs an id, since the id is what the program receives when it is chosen.
        // An accelerator may be missing, but one that is given must be readable.
        if (item.id.empty() || (!item.accelerator.empty() && accel.empty())) {
          g_object_unref(section);
          g_object_unref(sub);
          g_object_unref(bar);
          return Failure{"The menu item \"" + item.id + "\" is not valid."};
        }
        add_action(kCustomAction, G_VARIANT_TYPE_STRING);
        entry = g_menu_item_new(item.text.c_str(), nullptr);
        g_menu_item_set_action_and_target_value(entry, "app.custom",
                                                g_variant_new_string(item.id.c_str()));
        if (!accel.empty()) {
          // Custom items share a single action, so the shortcut must name the target too. For the
          // id "open" the detailed name is app.custom::open.
          gchar* detailed =
              g_action_print_detailed_name("app.custom", g_variant_new_string(item.id.c_str()));
          accels.emplace_back(detailed, accel);
          g_free(detailed);
        }
      } else {
        if (const PredefinedMenuItem* known = predefined_menu_item(item.kind)) {
          const std::string action(known->action);
          add_action(action.c_str(), nullptr);
          const std::string label = predefined_menu_label(*known, context_.name);
          entry = g_menu_item_new(label.c_str(), ("app." + action).c_str());
          if (!known->accelerator.empty()) {
            accels.emplace_back("app." + action, std::string(known->accelerator));
          }
        }
      }
      // Kinds that are neither custom nor known as predefined items are left out without an error.
      if (!entry) continue;
      g_menu_append_item(section, entry);
      g_object_unref(entry);
    }
    g_menu_append_section(sub, nullptr, G_MENU_MODEL(section));
    // The parent model holds its own reference, so the local one is released after each append;
    // the last section is appended here because no separator follows it.
    g_object_unref(section);
    g_menu_append_submenu(bar, submenu.title.c_str(), G_MENU_MODEL(sub));
    g_object_unref(sub);
  }
  gtk_application_set_menubar(gtk_app_, G_MENU_MODEL(bar));
  g_object_unref(bar);
  for (const auto& [action, accel] : accels) {
    const char* list[] = {accel.c_str(), nullptr};
    gtk_application_set_accels_for_action(gtk_app_, action.c_str(), list);
  }
  return {};
}

// Picks the view that editing commands act on: that of the active window, otherwise that of the
// window labelled "main", or null if there is none.
WebKitWebView* GtkApp::focused_view() {
  GtkWindow* active = gtk_application_get_active_window(gtk_app_);
  for (auto& [label, record] : windows_) {
    if (GTK_WINDOW(record.window) == active) return record.view;
  }
  auto main = windows_.find("main");
  return main == windows_.end() ? nullptr : main->second.view;
}

// Receives each menu choice. Custom items carry their id in the parameter and go to the run-event
// handler; predefined ones are carried out here and have no parameter.
void GtkApp::menu_action(const std::string& action, GVariant* parameter) {
  if (action == kCustomAction) {
    RunEvent event = MenuEvent{g_variant_get_string(parameter, nullptr)};
    dispatch(event);
    return;
  }
  GtkWindow* active = gtk_application_get_active_window(gtk_app_);
  if (action == "about") {
    gtk_show_about_dialog(active, "program-name", context_.name.c_str(), "version",
                          context_.version.c_str(), nullptr);
  } else if (action == "hide") {
    // Hides the windows without destroying them, so their records and pages stay and they can be
    // shown again.
    for (auto& [label, record] : windows_) gtk_widget_hide(record.window);
  } else if (action == "hide-others") {
    for (auto& [label, record] : windows_) {
      // With no active window nothing equals the null pointer, so each window is hidden.
      if (GTK_WINDOW(record.window) != active) gtk_widget_hide(record.window);
    }
  } else if (action == "minimize") {
    if (active) gtk_window_iconify(active);
  } else if (action == "close-window") {
    // As if the window's close button was pressed: the run-event handler decides.
    if (active) gtk_window_close(active);
  } else if (WebKitWebView* view = focused_view()) {
    static const std::map<std::string, const char*> kEditing = {
        {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
        {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
        {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
    };
    // Names missing from the table do nothing.
    if (auto it = kEditing.find(action); it != kEditing.end()) {
      webkit_web_view_execute_editing_command(view, it->second);
    }
  }
}

// --- status-bar icons --------------------------------------------------------------------

Result<std::shared_ptr<Tray>> GtkApp::create_tray(const TrayOptions& options) {
  std::optional<Result<std::shared_ptr<Tray>>> result;
  bool ran = queue_.post_and_wait([&] {
    if (options.id.empty() || trays_.count(options.id)) {
      result.emplace(Failure{"A status-bar icon with this id already exists."});
      return;
    }
    TrayRecord record;
    std::string icon_name;
    // The pixel buffer must match the size exactly at four bytes per pixel: a 32 by 32 image needs
    // 4096 bytes. The cast makes the product a size_t before it can overflow an int. An image that
    // fails the check is left out and the icon is still created.
    if (options.icon && options.icon->width > 0 && options.icon->height > 0 &&
        options.icon->pixels.size() ==
            static_cast<std::size_t>(options.icon->width) * options.icon->height * 4) {
      gchar* dir = g_dir_make_tmp("quorvane-tray-XXXXXX", nullptr);
      if (!dir) {
        result.emplace(Failure{"The icon image could not be stored."});
        return;
      }
      record.icon_dir = dir;
      g_free(dir);
      // The pixbuf borrows the caller's pixels without copying, so it is saved and released while
      // options is still there. A row is width * 4 bytes long, without padding.
      GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
          options.icon->pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, options.icon->width,
          options.icon->height, options.icon->width * 4, nullptr, nullptr);
      icon_name = "tray-icon";
      std::string file = record.icon_dir + "/" + icon_name + ".png";
      bool saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
      g_object_unref(pixbuf);
      if (!saved) {
        g_rmdir(record.icon_dir.c_str());
        result.emplace(Failure{"The icon image could not be stored."});
        return;
      }
    }
    // An absolute file name as the icon: no icon-theme search path to keep alive.
    std::string icon_file =
        record.icon_dir.empty() ? std::string() : record.icon_dir + "/" + icon_name + ".png";
    record.indicator = app_indicator_new(options.id.c_str(), icon_file.c_str(),
                                         APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!record.indicator) {
      result.emplace(Failure{"The status-bar icon could not be created."});
      return;
    }
    record.menu = gtk_menu_new();
    // A new GTK widget starts with a floating reference. Sinking it makes the record an owner, and
    // remove_tray_now gives that reference back.
    g_object_ref_sink(record.menu);
    for (const auto& item : options.menu) {
      GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
      gtk_widget_set_sensitive(entry, item.enabled ? TRUE : FALSE);
      // The entry owns a copy of the id and frees it with itself, so the handler does not depend
      // on options, which is gone by the time of a click.
      g_object_set_data_full(G_OBJECT(entry), "quorvane-id", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* entry, gpointer data) {
                         auto* self = static_cast<GtkApp*>(data);
                         RunEvent event = MenuEvent{static_cast<const char*>(
                             g_object_get_data(G_OBJECT(entry), "quorvane-id"))};
                         self->dispatch(event);
                       }),
                       this);
      gtk_menu_shell_append(GTK_MENU_SHELL(record.menu), entry);
    }
    gtk_widget_show_all(record.menu);
    app_indicator_set_menu(record.indicator, GTK_MENU(record.menu));
    // The indicator's title is what hosts show on hover.
    app_indicator_set_title(record.indicator, options.tooltip.c_str());
    // A new indicator is passive and not shown; it is activated last, with menu and title already
    // set.
    app_indicator_set_status(record.indicator, APP_INDICATOR_STATUS_ACTIVE);
    record.handle = std::make_shared<GtkTrayHandle>(options.id);
    // Taken before the record is moved into the map, since the move leaves record.handle empty.
    std::shared_ptr<Tray> handle = record.handle;
    trays_.emplace(options.id, std::move(record));
    result.emplace(handle);
  });
  if (!ran || !result) return Failure{kEnded};
  return std::move(*result);
}

// Main thread only. Hides the icon, frees what the record owns and erases the entry; false means
// that no icon has this id.
bool GtkApp::remove_tray_now(const std::string& id) {
  auto it = trays_.find(id);
  if (it == trays_.end()) return false;
  TrayRecord& record = it->second;
  app_indicator_set_status(record.indicator, APP_INDICATOR_STATUS_PASSIVE);
  g_object_unref(record.indicator);
  gtk_widget_destroy(record.menu);
  // Destroying the menu detaches it and its entries, but its memory is held until the reference
  // taken by create_tray is dropped as well.
  g_object_unref(record.menu);
  if (!record.icon_dir.empty()) {
    // The name must match the one used in create_tray. The file goes first because a directory can
    // be removed just when it is empty.
    std::string file = record.icon_dir + "/tray-icon.png";
    g_unlink(file.c_str());
    g_rmdir(record.icon_dir.c_str());
  }
  // Erased last, because record refers to this entry.
  trays_.erase(it);
  return true;
}

}  // namespace

// Called for the settings of each window before its view is created. Any choice other than
// software asks for acceleration at all times.
void apply_rendering_settings(WebKitSettings* settings, Rendering rendering) {
  // Software rendering: draw without the compositor (measured: about 250 ms sooner on screen
  // and 70-115 MiB less memory on a machine without a GPU).
  webkit_settings_set_hardware_acceleration_policy(
      settings, rendering == Rendering::software ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

namespace {

// --- the Application the program builds --------------------------------------------------

class GtkApplicationRunner : public Application {
 public:
  explicit GtkApplicationRunner(std::shared_ptr<GtkApp> app) : app_(std::move(app)) {}
  StateManager& state() override { return app_->state(); }
  void on_command(CommandHandler handler) override {
    app_->set_command_handler(std::move(handler));
  }
  void on_setup(SetupStep step) override { app_->set_setup(std::move(step)); }
  int run(RunEventHandler handler) override { return app_->run(std::move(handler)); }

 private:
  std::shared_ptr<GtkApp> app_;
};

}  // namespace

// Checks what can be checked before the loop starts, so that a bad identifier, missing assets or a
// missing display come back as a Failure the program can report.
Result<std::unique_ptr<Application>> build_application(const AppContext& context) {
  if (context.identifier.empty() || !g_application_id_is_valid(context.identifier.c_str())) {
    return Failure{"the application identifier \"" + context.identifier + "\" is not valid"};
  }
  // "/" is looked up the same way as for a page request, so a table that passes can serve its
  // start page.
  if (!resolve_asset(context.assets, "/")) {
    return Failure{"the embedded assets have no index page"};
  }
  // Measured on a machine without a GPU: about 100 ms sooner on screen and 20 MiB less.
  const Rendering rendering = choose_rendering();
  // Has to come before gtk_init_check, since the toolkit reads its environment when it starts.
  prepare_rendering_environment(rendering);
  // Without a display GTK would end the process with its own message when the loop starts.
  if (!gtk_init_check(nullptr, nullptr)) {
    // A display named on the command line comes before the DISPLAY variable. With DISPLAY set to
    // ":5" the message names ":5"; if neither is set or the name is empty, it says that no display
    // is available.
    const char* name = gdk_get_display_arg_name();
    if (!name) name = g_getenv("DISPLAY");
    return Failure{name && *name ? "the display \"" + std::string(name) + "\" could not be opened"
                                 : std::string("no display is available")};
  }
  auto app = std::make_shared<GtkApp>(context, rendering);
#ifdef QUORVANE_TEST_BUILD
  // Lets end-to-end tests make the native side emit an event, from another thread as the
  // program's own emitters do.
  std::weak_ptr<GtkApp> weak = app;
  // The command is stored inside the application, so it captures a weak pointer; a shared one
  // would make the application keep itself alive.
  app->add_extra_command("automation|emit", [weak](CommandCall call) {
    auto event = call.read_text("event");
    if (!event.ok()) return call.reject(event.error());
    nlohmann::json payload = call.args().value("payload", nlohmann::json());
    // On its own thread emit takes the queued path. The thread is detached and copies what it
    // needs, since the command returns at once.
    std::thread([weak, event = *event, payload, responder = call.responder()] {
      auto app = weak.lock();
      if (!app) return;
      Status status = app->emit(event, payload);
      status.ok() ? responder.resolve(nullptr) : responder.reject(status.error());
    }).detach();
  });
  // How many times the page asked to print (window.print()); a test build shows no dialog.
  app->add_extra_command("automation|print_requests", [weak](CommandCall call) {
    auto app = weak.lock();
    call.resolve(app ? app->print_requests() : 0);
  });
  // A command that does nothing, and one that answers like a service reply carrying `size`
  // bytes, for the bridge benchmarks.
  app->add_extra_command("automation|noop", [](CommandCall call) { call.resolve(nullptr); });
  app->add_extra_command("automation|reply_bytes", [](CommandCall call) {
    std::size_t size = call.args().value("size", std::size_t{0});
    std::thread([size, responder = call.responder()] {
      std::string bytes(size, '\0');
      // Fills the buffer with a repeatable pattern cut to one byte: positions 0, 1 and 2 give 0,
      // 131 and 6. The shifted term changes it every 512 bytes, so position 512 holds 1 where
      // position 0 holds 0.
      for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));
      // Answers with a key and bytes, so the reply takes the route through offer_bytes and the
      // reply server instead of the plain text one.
      responder.resolve_with_bytes(
          R"({"status":200,"contentType":"application/octet-stream","workspaceId":null})", "body",
          std::move(bytes));
    }).detach();
  });
#endif
  return std::unique_ptr<Application>(std::make_unique<GtkApplicationRunner>(app));
}

}  // namespace quorvane::desktop

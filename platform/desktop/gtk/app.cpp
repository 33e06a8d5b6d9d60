// The application object: its run loop and the run events it dispatches.

#include <cstdio>
#include <string>
#include <thread>

#include "platform/desktop/bridge/bridge_script.h"
#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/pages/content_security_policy.h"

namespace quorvane::desktop::gtk {

// Runs the GTK main loop and turns activations and exit requests into run events. The constructor
// ties the queue's wake-up and the bridge's event delivery to this object, then derives the script
// and its digest from the bridge's key. While run() blocks in the loop, the first activation
// performs the setup step and sends Ready, and later ones send Reopen. An exit request goes to the
// handler first; if it is not prevented, the loop is told to quit and run() returns the recorded
// code.
GtkApp::GtkApp(const AppContext& context, Rendering rendering)
    : context_(context),
      rendering_(rendering),
      queue_([this] { wake_main(); }),
      bridge_(new_bridge_key(), context.capabilities,
              [this](const std::optional<std::string>& target, const std::string& event,
                     const nlohmann::json& payload) { deliver_event(target, event, payload); }) {
  script_ = bridge_script(bridge_.key());
  script_digest_ = sha256_source(script_);
}

int GtkApp::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  // Must precede the loop: emit() and the bridge's responders ask the queue whether they are on
  // this thread.
  queue_.set_main_thread(std::this_thread::get_id());
  automation_ = started_for_automation();
  gtk_app_ = gtk_application_new(context_.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(gtk_app_, "activate", G_CALLBACK(on_activate), this);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(gtk_app_), nullptr, &error)) {
    // No session bus: run on as a single unregistered instance rather than not at all.
    std::fprintf(stderr, "Quorvane: running without single-instance check: %s\n",
                 error ? error->message : "unknown error");
    g_clear_error(&error);
    g_object_unref(gtk_app_);
    // The signal connection went with the released object, so the new one needs its own.
    gtk_app_ = gtk_application_new(context_.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
    g_signal_connect(gtk_app_, "activate", G_CALLBACK(on_activate), this);
  }
  int status = g_application_run(G_APPLICATION(gtk_app_), 0, nullptr);
  queue_.close();
  // A failure status from GLib wins over exit_code_. After exit_requested(3) the status is
  // normally 0 and run() returns 3.
  if (status != 0) return status;
  return exit_code_;
}

void GtkApp::activated() {
  if (activated_once_) {
    bool visible = false;
    // GTK still reports a minimised window as visible, hence the separate iconified flag.
    for (auto& [label, record] : windows_) {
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
  web_context();
  if (setup_) {
    Status status = setup_(*this);
    if (!status.ok()) {
      std::fprintf(stderr, "Quorvane: the application could not be set up: %s\n",
                   status.error().c_str());
      exit_code_ = 1;
      quitting_ = true;
      g_application_quit(G_APPLICATION(gtk_app_));
      return;
    }
  }
  RunEvent ready = Ready{};
  dispatch(ready);
}

void GtkApp::exit_requested(std::optional<int> code) {
  // Once quitting, the first accepted code stands: 2 followed by 5 ends with 2.
  if (quitting_) return;
  RunEvent event = ExitRequested{code};
  dispatch(event);
  if (std::get<ExitRequested>(event).prevented()) return;
  quitting_ = true;
  exit_code_ = code.value_or(0);
  g_application_quit(G_APPLICATION(gtk_app_));
}

}  // namespace quorvane::desktop::gtk

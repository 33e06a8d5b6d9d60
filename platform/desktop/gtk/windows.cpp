// Windows: each a GTK window holding one web view, and the handles the program keeps.

#include <string>

#include "platform/desktop/bridge/bridge_script.h"
#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/pages/schemes.h"

namespace quorvane::desktop::gtk {

// Builds the application's windows and carries out the calls made on them through their handles.
// create_window adds a WindowRecord to windows_ and fills it in a fixed order: content manager,
// web view, navigation filter, GTK window, since the view needs the first and the GTK window needs
// the view. Signal handlers receive the record's address or a copy of its label and reach the
// application through the "quorvane-app" pointer. A handle holds a weak application pointer and a
// label, and on_window looks the record up on the main thread for each call. The destroy handler
// removes the record and requests an exit when no window is left.
template <typename T, typename F>
Result<T> GtkWindowHandle::on_window(F&& action) {
  // The lock keeps the application alive for the whole call. It fails once the application object
  // is gone, and then there is no queue left to post to.
  auto app = app_.lock();
  if (!app) return Failure{kEnded};
  // Stays empty until the task has run, so a task that never ran can be told apart from one that
  // returned a failure.
  std::optional<Result<T>> result;
  bool ran = app->queue().post_and_wait([&] {
    WindowRecord* record = app->record(label_);
    // The window may have been destroyed since the handle was given out, so both the entry and its
    // widget are checked before the action may touch them.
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
  // Status carries no value, so the action returns a bool that is dropped here; just the error of
  // on_window is passed on.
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
    gtk_window_deiconify(GTK_WINDOW(r.window));
    return true;
  });
  if (!done.ok()) return Failure{done.error()};
  return {};
}

Status GtkWindowHandle::set_focus() {
  auto done = on_window<bool>([](WindowRecord& r) {
    gtk_window_present(GTK_WINDOW(r.window));
    // Presenting activates the window as a whole; this moves the keyboard focus inside it to the
    // web view, so that typing reaches the page.
    gtk_widget_grab_focus(GTK_WIDGET(r.view));
    return true;
  });
  if (!done.ok()) return Failure{done.error()};
  return {};
}

Result<bool> GtkWindowHandle::is_visible() {
  // GTK still counts a minimized window as visible, so the flag kept by the window-state-event
  // handler has to be checked too.
  return on_window<bool>(
      [](WindowRecord& r) { return gtk_widget_get_visible(r.window) && !r.iconified; });
}

Result<bool> GtkWindowHandle::is_focused() {
  return on_window<bool>([](WindowRecord& r) {
    return gtk_widget_get_visible(r.window) && gtk_window_is_active(GTK_WINDOW(r.window));
  });
}

namespace {

void apply_rendering_settings(WebKitSettings* settings, Rendering rendering) {
  // Software rendering: draw without the compositor (measured: about 250 ms sooner on screen
  // and 70-115 MiB less memory on a machine without a GPU).
  webkit_settings_set_hardware_acceleration_policy(
      settings, rendering == Rendering::software ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

}  // namespace

// Only our own pages get the bridge (and its key); a development page the filter lets through
// gets nothing to call.
void GtkApp::add_bridge(WindowRecord& record) {
  // This reference belongs to the record until the destroy handler releases it. It must exist
  // before add_web_view, which passes it on.
  record.content = webkit_user_content_manager_new();
  const std::string own_pages = interface_address("/*");
  // WebKit reads the list up to the null pointer. The pattern covers the paths under the interface
  // origin, and own_pages must outlive the script's creation because the list points into it.
  const gchar* const allow_list[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(script_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(record.content, script);
  webkit_user_script_unref(script);
  std::string signal = "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
  // Connected before the handler is registered below, so that no message arrives without a
  // listener. The record's address is valid as signal data because std::map does not move its
  // entries when others are added or erased.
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
  g_object_set_data(G_OBJECT(record.content), "quorvane-app", this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      record.content, std::string(kBridgeHandlerName).c_str(), nullptr);
}

void GtkApp::add_web_view(WindowRecord& record) {
  WebKitSettings* settings = webkit_settings_new();
  apply_rendering_settings(settings, rendering_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The context, the content manager and the automation flag can be set on a WebKit view just
  // while it is constructed, hence g_object_new with properties instead of setters afterwards.
  record.view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "user-content-manager", record.content,
      "settings", settings, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  // GdkRGBA channels run from 0 to 1, so the byte values are divided by 255: 0x15 is 21, which
  // gives about 0.082.
  GdkRGBA dark{0x0b / 255.0, 0x15 / 255.0, 0x1d / 255.0, 1.0};
  webkit_web_view_set_background_color(record.view, &dark);
}

// Every navigation of the view goes through the window's filter; new windows never open.
void GtkApp::filter_navigation(WindowRecord& record) {
  g_signal_connect(record.view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) -> gboolean {
                     auto* record = static_cast<WindowRecord*>(data);
                     // The remaining decision type is about responses. FALSE leaves it to WebKit's
                     // default handling.
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                         type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       return FALSE;
                     }
                     auto* action = webkit_navigation_policy_decision_get_navigation_action(
                         WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const char* uri =
                         webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     // A new-window action is refused whatever its address, and so is a request
                     // without one. A window without a filter may navigate anywhere.
                     bool allowed = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
                                    (!record->allow_navigation || record->allow_navigation(uri));
                     if (allowed) {
                       webkit_policy_decision_use(decision);
                     } else {
                       webkit_policy_decision_ignore(decision);
                     }
                     return TRUE;
                   }),
                   &record);
  // window.open and target=_blank never reach decide-policy as navigations: refuse them here.
  g_signal_connect(record.view, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  // A new page has listeners of its own: the old page's are forgotten once it is gone.
  g_signal_connect(record.view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     // Committed is the moment the new page replaces the old one. Clearing when
                     // the load starts would strip a page that stays if the load fails; clearing
                     // at the end would drop listeners the new page has already added.
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     auto* record = static_cast<WindowRecord*>(data);
                     auto* self = static_cast<GtkApp*>(
                         g_object_get_data(G_OBJECT(record->content), "quorvane-app"));
                     self->bridge().forget_listeners(record->label);
                   }),
                   &record);
}

void GtkApp::add_toplevel(WindowRecord& record, const WindowOptions& options) {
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
                     // TRUE stops GTK's default handler, which would destroy the window. With
                     // FALSE the window is destroyed and the handler for "destroy" below cleans
                     // up.
                     return std::get<CloseRequested>(event).prevented() ? TRUE : FALSE;
                   }),
                   &record);
  g_signal_connect(record.window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* state, gpointer data) {
                     auto* record = static_cast<WindowRecord*>(data);
                     record->iconified =
                         (state->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                     return FALSE;
                   }),
                   &record);
  g_signal_connect(record.window, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     auto* self =
                         static_cast<GtkApp*>(g_object_get_data(G_OBJECT(widget), "quorvane-app"));
                     // The label is copied before its heap string is freed. The string is separate
                     // from the record because the record is erased further down.
                     std::string label = *static_cast<std::string*>(data);
                     delete static_cast<std::string*>(data);
                     auto it = self->windows_.find(label);
                     if (it == self->windows_.end()) return;
                     // Gives back the reference taken in add_bridge; this has to happen before the
                     // erase, which drops the pointer to it.
                     g_object_unref(it->second.content);
                     self->windows_.erase(it);
                     if (self->windows_.empty()) {
                       // Like the last window closing anywhere: the framework's own exit
                       // request, without a code.
                       self->queue_.post([self] { self->exit_requested(std::nullopt); });
                     }
                   }),
                   new std::string(options.label));
}

Result<std::shared_ptr<Window>> GtkApp::create_window(const WindowOptions& options) {
  if (windows_.count(options.label)) {
    return Failure{"A window labelled \"" + options.label + "\" already exists."};
  }
  // Creates the entry in place, so the handlers connected below get the address it keeps for the
  // window's whole life.
  WindowRecord& record = windows_[options.label];
  record.label = options.label;
  record.allow_navigation = options.allow_navigation;
  record.handle = std::make_shared<GtkWindowHandle>(weak_from_this(), options.label);
  add_bridge(record);
  add_web_view(record);
  filter_navigation(record);
  prepare_window_for_tests(record);
  add_toplevel(record, options);
  // Loading starts after the bridge and the filter are attached, so the first page already passes
  // through both.
  webkit_web_view_load_uri(record.view, interface_address(options.path).c_str());
  gtk_widget_show_all(record.window);
  return std::shared_ptr<Window>(record.handle);
}

}  // namespace quorvane::desktop::gtk

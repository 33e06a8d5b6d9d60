// What only a test build adds to the backend: the page's print requests reported, the window
// driven by WebKit's WebDriver and the automation commands. In a product build each is empty.

#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/pages/schemes.h"

#ifdef QUORVANE_TEST_BUILD
#include "platform/desktop/automation/automation_commands.h"
#include "platform/desktop/automation/automation_launch.h"
#include "platform/runtime/startup_trace.h"
#endif

namespace quorvane::desktop::gtk {

#ifdef QUORVANE_TEST_BUILD

bool started_for_automation() {
  return names_automation(own_arguments());
}

void add_test_build_commands(const std::shared_ptr<GtkApp>& app) {
  std::weak_ptr<GtkApp> weak = app;
  add_automation_commands(app->bridge(), weak, [weak] {
    auto alive = weak.lock();
    return alive ? alive->automation_counts() : AutomationCounts{};
  });
}

void GtkApp::prepare_window_for_tests(WindowRecord& record) {
  // No modal print dialog may block a test: the request is counted instead. A view under
  // WebDriver never gets there (WebKit drops window.print() for automated views), so the page's
  // call itself is reported through a message handler.
  // The page adds its own start-up marks to __quorvaneStartupMarks, which only a test build has.
  const char* report_print =
      "window.__quorvaneStartupMarks = [];"
      "(function () {"
      "  var handler = window.webkit.messageHandlers.quorvanePrint;"
      "  var post = handler.postMessage.bind(handler);"
      "  var print = window.print;"
      "  window.print = function () { post(null); return print.apply(this, arguments); };"
      "})();";
  const std::string own_pages = interface_address("/*");
  const gchar* const allow_list[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(report_print, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(record.content, script);
  webkit_user_script_unref(script);
  g_signal_connect(record.content, "script-message-received::quorvanePrint",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer data) {
                     static_cast<GtkApp*>(data)->count_print_request();
                   }),
                   this);
  webkit_user_content_manager_register_script_message_handler(record.content, "quorvanePrint");
  g_signal_connect(
      record.view, "print",
      G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer data) -> gboolean {
        static_cast<GtkApp*>(data)->count_print_request();
        return TRUE;
      }),
      this);

  g_signal_connect(record.view, "map",
                   G_CALLBACK(+[](GtkWidget*, gpointer) { mark_startup("window shown"); }),
                   nullptr);
  g_signal_connect(record.view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_COMMITTED) mark_startup("page load committed");
                     if (event == WEBKIT_LOAD_FINISHED) mark_startup("page loaded");
                   }),
                   nullptr);

  WebKitSettings* settings = webkit_web_view_get_settings(record.view);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
}

void GtkApp::allow_automation() {
  webkit_web_context_set_automation_allowed(web_context_, TRUE);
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
                           return main ? GTK_WIDGET(main->view) : nullptr;
                         }),
                         self);
      }),
      this);
}

#else

bool started_for_automation() {
  return false;
}

void add_test_build_commands(const std::shared_ptr<GtkApp>&) {}

void GtkApp::prepare_window_for_tests(WindowRecord&) {}

void GtkApp::allow_automation() {}

#endif

}  // namespace quorvane::desktop::gtk

// The floor for the start-up benchmark: a bare GTK window whose web view loads the same
// embedded page from memory, with a stand-in of the page's bridge so the page draws the same
// screen. Nothing else of the program. FLOOR_SOFTWARE=1 switches compositing off.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <map>
#include <string>

#include "app-config/embedded_assets.h"
#include "platform/desktop/pages/asset_table.h"

namespace {

// main() fills this before the main loop starts and nothing changes it afterwards. The streams
// made in serve() point into these strings, so an entry must not be replaced or erased while the
// window lives.
std::map<std::string, std::pair<std::string, std::string>> files;  // key -> (bytes, type)

// Reports a signed-out state for desktop_config and answers other commands with null. listen()
// resolves to a function that itself returns a promise, so the page can unsubscribe as usual.
constexpr const char* kStandIn = R"JS(
window.__QUORVANE__ = {
  invoke(command) {
    if (command === 'desktop_config') {
      return Promise.resolve({ apiBaseUrl: 'https://api.quorvane.io', oauthConfigured: true,
                               signedIn: false, automaticSignIn: false, backgroundRunning: true });
    }
    return Promise.resolve(null);
  },
  listen() { return Promise.resolve(() => Promise.resolve()); },
};
)JS";

// Answers one request of the "floor" scheme from the table. An unknown path such as "/settings"
// gets the index page, so the table must hold "/index.html".
void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  auto found = files.find(path);
  if (found == files.end()) found = files.find("/index.html");
  const auto& [bytes, type] = found->second;
  // The null destroy function means that the stream neither copies nor frees the bytes; the global
  // table keeps them alive until the read is over.
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes.data(), bytes.size(), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, bytes.size());
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request and the response hold their own references, so the two made here are dropped.
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  // Decompressing everything up front leaves only a lookup for each request. One asset that fails
  // ends the program with status 1 before a window opens.
  for (const auto& asset : quorvane::app_config::embedded_assets()) {
    auto bytes = quorvane::desktop::decompress_asset(asset);
    if (!bytes.ok()) return 1;
    files[std::string(asset.key)] = {std::move(*bytes), std::string(asset.content_type)};
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  // The handler is tied to this context, so the view below must be built with the same one, and
  // the load must come after the registration.
  webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
  auto* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injection at document start puts window.__QUORVANE__ in place before the page's own scripts
  // look for it.
  WebKitUserScript* script =
      webkit_user_script_new(kStandIn, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  WebKitSettings* settings = webkit_settings_new();
  // Only the first character counts: "1" and "10" both switch compositing off, while "true" or an
  // unset variable leaves the default policy.
  if (const char* software = std::getenv("FLOOR_SOFTWARE"); software && *software == '1') {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // The web context and the content manager can be set only at construction, hence g_object_new
  // with properties.
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content, "settings", settings, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

// The web context: the application's own schemes and what the web views may do on their own.

#include <string>

#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/pages/asset_table.h"
#include "platform/desktop/pages/content_security_policy.h"
#include "platform/desktop/pages/schemes.h"

namespace quorvane::desktop::gtk {

WebKitWebContext* GtkApp::web_context() {
  if (web_context_) return web_context_;
  web_context_ = webkit_web_context_get_default();
  // One page of our own: no back-forward cache and small memory caches.
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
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
  for (auto scheme : {kInterfaceScheme, kAssetScheme}) {
    std::string name(scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
  }
  // Files are written only by save_download: a download the web view starts by itself (an
  // attachment, a link with "download") is cancelled before it has a destination.
  g_signal_connect(web_context_, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer data) {
                     g_signal_connect(download, "decide-destination",
                                      G_CALLBACK(+[](WebKitDownload* download, gchar*, gpointer) {
                                        webkit_download_cancel(download);
                                        return TRUE;
                                      }),
                                      nullptr);
                     webkit_download_cancel(download);
                     static_cast<GtkApp*>(data)->count_refused_download();
                   }),
                   this);
  if (automation_) allow_automation();
  return web_context_;
}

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
  auto* body = new std::string(std::move(*bytes));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(asset->content_type).c_str());
  if (asset->key == "/index.html") {
    ServedIndexPage page = serve_index_page(*body, context_.content_security_policy, script_digest_,
                                            random_nonce(), random_nonce());
    *body = std::move(page.html);
    soup_message_headers_append(headers, "Content-Security-Policy", page.policy.c_str());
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
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(gbytes);
}

}  // namespace quorvane::desktop::gtk
